# Native emitters: hand-assembled programs covering every instruction
# class, addressing form and branch kind, run interpreted and compiled on
# two boards for each switch combination; a cross-compiled C program
# against the same C code run on the host; direct checks on a flat bus.
set(QV_REC_NATIVE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/native_diff_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_paths_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/native_vector_test.cpp)
# The kernels program comes from bench/sh4_rec.cmake's function.
if(COMMAND qv_sh4_kernels)
  list(APPEND QV_REC_NATIVE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/native_kernels_test.cpp)
endif()
qv_test(rec_native_tests LABEL rec SOURCES ${QV_REC_NATIVE_SOURCES} LIBS qv_rec qv_board qv_test_support)
foreach(p native_alu native_mem native_branch native_fpu native_fpu_kept native_calls native_vector)
  qv_guest_program(TARGET rec_native_tests ARCH sh4 NAME ${p}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/${p}.s LINK_ADDR 0x0C000000)
endforeach()
if(COMMAND qv_sh4_kernels)
  qv_sh4_kernels(rec_native_tests)
endif()
