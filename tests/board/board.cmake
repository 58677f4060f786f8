qv_test(board_tests LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/memory_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/board_construct_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/video_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_test.cpp
  LIBS qv_board)
qv_guest_program(TARGET board_tests ARCH sh4 NAME field_counter_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/field_counter.s LINK_ADDR 0xA0000000)
