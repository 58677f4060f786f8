# The ARM7's whole-block direct path against the bus path.
qv_test(arm7_block_paths_tests LABEL arm7
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/arm7_block_paths_test.cpp
  LIBS qv_sound)
qv_guest_program(TARGET arm7_block_paths_tests ARCH arm NAME arm7_cases
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/arm7_cases.s LINK_ADDR 0)
