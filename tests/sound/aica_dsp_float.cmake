# The DSP run's fast float conversions, checked against the plain ones.
qv_test(aica_dsp_float_tests LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aica_dsp_float_test.cpp
  LIBS qv_sound)
