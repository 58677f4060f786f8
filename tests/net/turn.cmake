# The lobby-matched link against Debian's coturn on 127.0.0.1. A fixture
# starts two relays (one granting a short lifetime) before the tests and
# stops them by their pid files afterwards, also when a test fails; the
# system's coturn service is not needed.
find_program(QV_TURNSERVER turnserver)
find_package(Python3 COMPONENTS Interpreter)
if(NOT QV_TURNSERVER OR NOT Python3_Interpreter_FOUND)
  message(WARNING "turnserver (coturn) or python3 missing: the relay tests are left out")
  return()
endif()

add_executable(net_turn_tests ${CMAKE_CURRENT_LIST_DIR}/room_turn_test.cpp)
target_link_libraries(net_turn_tests PRIVATE qv_net GTest::gtest GTest::gtest_main Threads::Threads)
target_include_directories(net_turn_tests PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(net_turn_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS net_turn_tests)

set(QV_TURN_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/turn_fixture.py)
set(QV_TURN_MAIN ${CMAKE_BINARY_DIR}/tests/turn-main)
set(QV_TURN_SHORT ${CMAKE_BINARY_DIR}/tests/turn-short)
add_test(NAME net_turn_start COMMAND ${Python3_EXECUTABLE} ${QV_TURN_SCRIPT} start ${QV_TURN_MAIN})
add_test(NAME net_turn_start_short
         COMMAND ${Python3_EXECUTABLE} ${QV_TURN_SCRIPT} start ${QV_TURN_SHORT} 3)
add_test(NAME net_turn_stop COMMAND ${Python3_EXECUTABLE} ${QV_TURN_SCRIPT} stop ${QV_TURN_MAIN})
add_test(NAME net_turn_stop_short
         COMMAND ${Python3_EXECUTABLE} ${QV_TURN_SCRIPT} stop ${QV_TURN_SHORT})
add_test(NAME net_turn COMMAND net_turn_tests)
set_tests_properties(net_turn_start net_turn_start_short PROPERTIES
  FIXTURES_SETUP net_turn LABELS "net;net_turn")
set_tests_properties(net_turn_stop net_turn_stop_short PROPERTIES
  FIXTURES_CLEANUP net_turn LABELS "net;net_turn")
set_tests_properties(net_turn PROPERTIES
  FIXTURES_REQUIRED net_turn LABELS "net;net_turn" TIMEOUT 120
  ENVIRONMENT "QV_TURN_DIR=${QV_TURN_MAIN};QV_TURN_SHORT_DIR=${QV_TURN_SHORT}")

# The relay's keeper: the process that started the fixture killed mid-run
# (a driver at its time-out, the test runner itself) takes the relay along.
add_test(NAME net_turn_fixture_killed
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/killed_run.py --expect turnserver --
          ${Python3_EXECUTABLE} -c "import subprocess, sys, time; subprocess.check_call([sys.executable, sys.argv[1], 'start', sys.argv[2]]); time.sleep(300)"
          ${QV_TURN_SCRIPT} ${CMAKE_BINARY_DIR}/tests/turn-killed)
set_tests_properties(net_turn_fixture_killed PROPERTIES LABELS "net;net_turn" TIMEOUT 120)
