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

