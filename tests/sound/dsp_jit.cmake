# Native code against the literal and lowered runs, the stack and the code's lifetime.
qv_test(dsp_jit_tests LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_jit_test.cpp
  LIBS qv_sound)
