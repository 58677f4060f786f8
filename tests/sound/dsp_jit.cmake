# The effect DSP's native code is generated with asmjit, linked into the
# sound library the way the recompiler links it.
find_package(asmjit CONFIG QUIET)
if(TARGET asmjit::asmjit)
  target_link_libraries(qv_sound PUBLIC asmjit::asmjit)
else()
  find_path(QV_SOUND_ASMJIT_INCLUDE asmjit/x86.h REQUIRED)
  find_library(QV_SOUND_ASMJIT_LIBRARY asmjit REQUIRED)
  target_include_directories(qv_sound PRIVATE ${QV_SOUND_ASMJIT_INCLUDE})
  target_compile_definitions(qv_sound PRIVATE ASMJIT_STATIC)
  target_link_libraries(qv_sound PUBLIC ${QV_SOUND_ASMJIT_LIBRARY} rt Threads::Threads)
endif()

# Native code against the literal and lowered runs, the stack and the code's lifetime.
qv_test(dsp_jit_tests LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dsp_jit_test.cpp
  LIBS qv_sound)
