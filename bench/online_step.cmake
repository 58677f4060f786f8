# The online service's step and tick per field, two objects on loopback with
# rollbacks of depth 0 to 7: build/bench/online_step prints a line per depth,
# then the 99th percentile of a field's step on the synthetic game,
# recompiled, at 7-frame rollbacks, then for each mode and a first and a
# second match the longest main-loop pass after the boot's to the end of the
# match's first second (first_second_longest_pass_ms) and the boot's pass.
qv_bench(online_step SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_step.cpp LIBS qv_online qv_rec)
if(TARGET online_step)
  target_include_directories(online_step PRIVATE ${CMAKE_SOURCE_DIR})
  qv_guest_program(TARGET online_step ARCH sh4 NAME bench_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_step ARCH sh4 NAME bench_zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
