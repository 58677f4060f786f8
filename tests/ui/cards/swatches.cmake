# The swatches: the texture comparison and one job's passes on a fake
# preview, the worker on a fake clock, and swatches.txt.
qv_test(swatch_tests LABEL swatches
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatch_compare_test.cpp ${CMAKE_CURRENT_LIST_DIR}/swatch_passes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/swatch_worker_test.cpp ${CMAKE_CURRENT_LIST_DIR}/swatches_file_test.cpp
  LIBS qv_swatches)
