# Native emitters: hand-assembled programs covering every instruction
# class, addressing form and branch kind, run interpreted and compiled on
# two boards for each switch combination; a cross-compiled C program
# against the same C code run on the host; direct checks on a flat bus.
qv_test(rec_native_tests LABEL rec
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/native_diff_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/native_paths_test.cpp
  LIBS qv_rec qv_board qv_test_support)
foreach(p native_alu native_mem native_branch native_fpu)
  qv_guest_program(TARGET rec_native_tests ARCH sh4 NAME ${p}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/${p}.s LINK_ADDR 0x0C000000)
endforeach()
