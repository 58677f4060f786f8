# The shared helpers: safe file replacement, the regular-file opener,
# sparse copies and the vectors that start zeroed.
qv_test(base_tests LABEL base
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/safe_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/replacing_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sparse_pages_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zeroed_bytes_test.cpp
  LIBS qv_base)
