# Rollback cost on the synthetic game: build/bench/net_rollback prints one
# line each for the recompiled (rec) and interpreted (interp) board with
# save, ring load, advance, cost per replayed frame for 1- to 7-frame
# rollbacks, snapshot bytes, ring fill (fresh buffers, then the pooled ones
# of the next match), hash per quarter and same_state (the ring's images and
# a replay from them against a whole save).
qv_bench(net_rollback SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_rollback.cpp LIBS qv_net_vf4 qv_rec)
if(TARGET net_rollback)
  target_include_directories(net_rollback PRIVATE ${CMAKE_SOURCE_DIR})
endif()
qv_guest_program(TARGET net_rollback ARCH sh4 NAME bench_g1_boot_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
qv_guest_program(TARGET net_rollback ARCH sh4 NAME bench_zzz_game
  SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
