# Online matches by address: hosting and joining, the session builds, the
# per-frame tick, the end of a match and the per-field step, with two
# online objects over loopback and the test relay on the virtual clock.
qv_test(online_match_tests LABEL online_match
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/address_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_end_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../pace/field_pace_test.cpp
  LIBS qv_online)

# The same on the synthetic game with real adapters, under the boards' lock.
qv_test(online_board_match_tests LABEL online_match RESOURCE_LOCK net_board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_match_test.cpp
  LIBS qv_online)
if(TARGET online_board_match_tests)
  target_include_directories(online_board_match_tests PRIVATE ${CMAKE_SOURCE_DIR})
  qv_guest_program(TARGET online_board_match_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_board_match_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
