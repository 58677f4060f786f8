# SH-4 interpreter, interrupts and scheduler tests.
qv_test(cpu_interp_tests LABEL cpu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/decode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_loop_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_offer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/straight_run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/alu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/load_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/branch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fpu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/interrupts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scheduler_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system_test.cpp
  LIBS qv_cpu qv_test_support)
qv_guest_program(TARGET cpu_interp_tests ARCH sh4 NAME sum_loop
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/sum_loop.s LINK_ADDR 0x0C000000)
qv_guest_program(TARGET cpu_interp_tests ARCH sh4 NAME interrupt_handler
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/interrupt_handler.s LINK_ADDR 0x0C000000)
