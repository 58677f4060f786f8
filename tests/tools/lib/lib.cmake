# tools/test's check for processes a test run left behind.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME tools_leftovers
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/leftovers_test.py ${CMAKE_SOURCE_DIR}/tools/lib/leftovers.py)
  set_tests_properties(tools_leftovers PROPERTIES LABELS tools TIMEOUT 120)
endif()
