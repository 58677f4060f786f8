# Board snapshots from the network: load_state on damaged snapshots. The
# memory images stay those of a valid snapshot; the input is its header and
# everything after the images. The seed is made at start-up by a board.
qv_fuzz(fuzz_snapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_fuzz.cpp LIBS qv_board)
if(TARGET fuzz_snapshot)
  target_include_directories(fuzz_snapshot PRIVATE ${CMAKE_SOURCE_DIR})
  qv_guest_program(TARGET fuzz_snapshot ARCH sh4 NAME snapshot_fuzz_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/maple_jvs.s LINK_ADDR 0xA0000000)
endif()
