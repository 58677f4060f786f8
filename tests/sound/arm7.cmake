# The ARM7 interpreter's tests: tables of instruction cases on a flat memory
# bus, with the snippets assembled at build time.
qv_test(arm7_tests LABEL arm7
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/arm7_core_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arm7_alu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arm7_transfer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arm7_multiply_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arm7_run_test.cpp
  LIBS qv_sound)
qv_guest_program(TARGET arm7_tests ARCH arm NAME arm7_cases
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/arm7_cases.s LINK_ADDR 0)
