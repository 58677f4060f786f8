qv_test(maple_tests LABEL maple
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/maple_devices_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/maple_dma_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/maple_board_test.cpp
  LIBS qv_board)
qv_guest_program(TARGET maple_tests ARCH sh4 NAME maple_jvs_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/maple_jvs.s LINK_ADDR 0xA0000000)

# The players' input words from n2run's options reach the game through JVS.
add_test(NAME maple_n2run_inputs
  COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/tests/bios/maple_jvs.bin --fields 2
          --input1 0x8200 --input2 0180 --peek32 0x8C004020)
set_tests_properties(maple_n2run_inputs PROPERTIES LABELS "maple;nosan"
  PASS_REGULAR_EXPRESSION "peek 0x8C004020=0x80010082")
add_test(NAME maple_n2run_bad_input
  COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/tests/bios/maple_jvs.bin --input1 0x1FFFFFFFF)
set_tests_properties(maple_n2run_bad_input PROPERTIES LABELS "maple;nosan" WILL_FAIL TRUE)
