# The customise host's rules without a window.
qv_test(customise_host_tests LABEL customise
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_test.cpp ${CMAKE_CURRENT_LIST_DIR}/host_picture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_fill_test.cpp
  LIBS qv_customise qv_board)

