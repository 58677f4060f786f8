# The platform layer: file calls and the file dialog through a stand-in chooser.
qv_test(plat_tests LABEL data
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_test.cpp
  LIBS qv_plat)
