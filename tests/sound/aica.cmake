# The sound chip's tests: registers, voices, the effect DSP against a literal
# reference, timers, interrupts and DMA, and an ARM driver playing a voice.
qv_test(aica_tests LABEL sound
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aica_registers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_voice_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_dsp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_timers_test.cpp
  LIBS qv_sound)
target_sources(aica_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/aica_arm_test.cpp)
qv_guest_program(TARGET aica_tests ARCH arm NAME aica_square_driver
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/aica_square_driver.s LINK_ADDR 0)
