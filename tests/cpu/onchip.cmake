# On-chip peripheral registers, timer unit and serial port tests.
qv_test(cpu_onchip_tests LABEL cpu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/onchip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tmu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scif_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tmu_program_test.cpp
  LIBS qv_cpu)
qv_guest_program(TARGET cpu_onchip_tests ARCH sh4 NAME tmu_underflow
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/tmu_underflow.s LINK_ADDR 0x0C000000)
