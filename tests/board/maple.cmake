qv_test(maple_tests LABEL maple
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/maple_devices_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/maple_dma_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/maple_board_test.cpp
  LIBS qv_board)
qv_guest_program(TARGET maple_tests ARCH sh4 NAME maple_jvs_bios
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/maple_jvs_bios.s LINK_ADDR 0xA0000000)
