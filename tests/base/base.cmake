# The shared helpers: safe file replacement and the snapshot byte reader.
qv_test(base_tests LABEL base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/safe_file_test.cpp
  LIBS qv_base)
