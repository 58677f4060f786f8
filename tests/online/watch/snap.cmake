# Snapshots for late watchers in the online object: the part requests, the
# asking steps and the download, then a late watcher in one process, all
# against the lobby stand-in on 127.0.0.1.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_test(online_snap_tests LABEL online_snap
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_parts_test.cpp ${CMAKE_CURRENT_LIST_DIR}/snapshot_watch_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/snapshot_step_test.cpp
    LIBS qv_online)
  target_include_directories(online_snap_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_snap_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()

# The same on the synthetic game's boards, under the boards' lock.
if(Python3_Interpreter_FOUND)
  qv_test(online_snap_board_tests LABEL online_snap RESOURCE_LOCK net_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_snapshot_test.cpp
    LIBS qv_online)
endif()
if(TARGET online_snap_board_tests)
  target_include_directories(online_snap_board_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_snap_board_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  qv_guest_program(TARGET online_snap_board_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_snap_board_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
