# Snapshots for late watchers: build/bench/watch_snapshot prints per state
# of 8, 32 and 64 MiB the job's copy, hash and pack times, the packed size
# and parts, the main thread's longest wait for a stopped job and the
# sending to the lobby stand-in on loopback; then the board's state size.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_bench(watch_snapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_snapshot.cpp LIBS qv_online)
endif()
if(TARGET watch_snapshot)
  target_include_directories(watch_snapshot PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(watch_snapshot PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  qv_guest_program(TARGET watch_snapshot ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET watch_snapshot ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
