# The shared helpers: safe file replacement and the regular-file opener.
qv_test(base_tests LABEL base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/safe_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replacing_file_test.cpp
  LIBS qv_base)
