# n2run's own file formats.
qv_test(n2run_file_tests LABEL n2run
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rec_lists_test.cpp
    ${CMAKE_SOURCE_DIR}/tools/n2run/rec_lists.cpp
  LIBS qv_rec qv_base)
