# The JSON reader and writers.
qv_test(json_tests LABEL json
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_test.cpp
  LIBS qv_json)
