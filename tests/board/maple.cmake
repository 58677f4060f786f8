qv_test(maple_tests LABEL maple
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/maple_devices_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/maple_dma_test.cpp
  LIBS qv_board)
