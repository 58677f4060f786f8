# Matches through the lobby: the starts, offers and gather job, the lobby
# conversation, its endings and the room socket, against the stand-in on
# 127.0.0.1; then whole matches, some through coturn with time-limited
# credentials, which a fixture starts and stops by its pid.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 missing: the lobby tests are left out")
  return()
endif()

qv_test(online_lobby_tests LABEL online_lobby
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/lobby_start_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby_talk_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby_room_test.cpp
  LIBS qv_online)
if(TARGET online_lobby_tests)
  target_include_directories(online_lobby_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_lobby_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()

# One room-code match on the synthetic game's boards, under the boards' lock.
qv_test(online_lobby_board_tests LABEL online_lobby RESOURCE_LOCK net_board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lobby_board_test.cpp
  LIBS qv_online)
if(TARGET online_lobby_board_tests)
  target_include_directories(online_lobby_board_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_lobby_board_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  qv_guest_program(TARGET online_lobby_board_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_lobby_board_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()

# The stand-in's own table of paths, statuses and keys.
add_test(NAME online_lobby_standin_v1
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/tools/lobby/lobby_v1_test.py ${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py)
set_tests_properties(online_lobby_standin_v1 PROPERTIES LABELS online_lobby TIMEOUT 120)

find_program(QV_TURNSERVER turnserver)
if(NOT QV_TURNSERVER)
  message(WARNING "turnserver (coturn) missing: the lobby matches through a relay are left out")
  return()
endif()
set(QV_ONLINE_TURN ${CMAKE_BINARY_DIR}/tests/online-turn)
add_test(NAME online_turn_start
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/net/turn_fixture.py start ${QV_ONLINE_TURN} --auth-secret)
add_test(NAME online_turn_stop
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/net/turn_fixture.py stop ${QV_ONLINE_TURN})
set_tests_properties(online_turn_start PROPERTIES FIXTURES_SETUP online_turn LABELS online_lobby)
set_tests_properties(online_turn_stop PROPERTIES FIXTURES_CLEANUP online_turn LABELS online_lobby)

add_executable(online_lobby_match_tests ${CMAKE_CURRENT_LIST_DIR}/lobby_match_test.cpp)
target_link_libraries(online_lobby_match_tests PRIVATE qv_online GTest::gtest GTest::gtest_main Threads::Threads)
target_include_directories(online_lobby_match_tests PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(online_lobby_match_tests PRIVATE
  QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}"
  QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
set_target_properties(online_lobby_match_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS online_lobby_match_tests)
gtest_discover_tests(online_lobby_match_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS online_lobby FIXTURES_REQUIRED online_turn TIMEOUT 120
  ENVIRONMENT "QV_TURN_DIR=${QV_ONLINE_TURN}")

# Two programs meet through the stand-in, coturn as the relay: a room code and
# the random pool. They need the program's test start and the net set, which
# come with online play in the program (tests/online/programs.py).
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/../programs.py AND NOT QV_FUZZ)
  foreach(mode room random)
    add_test(NAME online_e2e_${mode}
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../lobby_programs.py ${mode}
              --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
              --work ${CMAKE_BINARY_DIR}/tests/online-e2e-${mode})
    set_tests_properties(online_e2e_${mode} PROPERTIES LABELS "online_e2e;nosan" TIMEOUT 300 PROCESSORS 2 COST 100)
  endforeach()
  # A third program watches the room-code pair's match by its watch code.
  # It joins once the pair plays, so it keeps about two processors busy.
  add_test(NAME online_e2e_watch
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../programs.py watch
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-e2e-watch)
  set_tests_properties(online_e2e_watch PROPERTIES LABELS "online_watch;online_e2e;nosan" TIMEOUT 300 PROCESSORS 2 COST 70)
  # That driver killed as the test runner kills a test at its time-out, with
  # coturn, the stand-in and the programs running: none of them is left.
  add_test(NAME online_e2e_watch_killed
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/killed_run.py --expect turnserver,lobby.py,quorvane --
            ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/../programs.py watch
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-e2e-watch-killed)
  set_tests_properties(online_e2e_watch_killed PROPERTIES LABELS "online_watch;online_e2e;nosan" TIMEOUT 200)
endif()
