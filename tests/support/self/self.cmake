# The test kit's own machinery: helper processes that end with their test,
# and tools/test's check for what a run left behind.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_test(support_tied_tests LABEL support
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tied_process_test.cpp)
  if(TARGET support_tied_tests)
    target_compile_definitions(support_tied_tests PRIVATE
      QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  endif()
endif()

# xvfb_run.py, in place of xvfb-run for every test, and killed at a
# time-out: neither Xvfb nor the command is left.
if(Python3_Interpreter_FOUND AND QV_XVFB_PROGRAM)
  add_test(NAME support_xvfb_run
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/xvfb_run_test.py ${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.py)
  add_test(NAME support_xvfb_run_killed
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/killed_run.py --expect Xvfb,sleep --
            ${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.py -a sleep 300)
  set_tests_properties(support_xvfb_run support_xvfb_run_killed PROPERTIES LABELS support TIMEOUT 120)
endif()
