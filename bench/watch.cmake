# Watching: build/bench/watch prints the host's publishing work per frame and
# the frames record size, then a watcher's catch-up on the synthetic game,
# recompiled: frames a second, the pace's own share of the time, the hash
# checks' share and the most one frame spends on a check.
qv_bench(watch SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch.cpp LIBS qv_net_vf4 qv_rec)
if(TARGET watch)
  target_include_directories(watch PRIVATE ${CMAKE_SOURCE_DIR})
endif()
qv_guest_program(TARGET watch ARCH sh4 NAME bench_g1_boot_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
qv_guest_program(TARGET watch ARCH sh4 NAME bench_zzz_game
  SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
