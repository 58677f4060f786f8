# Netplay session core: packets, links, the handshake, the running match and
# the automatic input delay. Traffic goes only to 127.0.0.1 and ::1.
qv_test(net_tests LABEL net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/udp_link_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_links_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handshake_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/running_match_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto_delay_test.cpp
  LIBS qv_net)

# The lobby-matched link: STUN and TURN messages, address texts, path choice
# on the virtual clock against a small relay written in the tests.
qv_test(net_room_tests LABEL net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/stun_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_address_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_path_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_relay_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_receive_test.cpp
  LIBS qv_net)
target_include_directories(net_room_tests PRIVATE ${CMAKE_SOURCE_DIR})

# The game adapter's pure parts: share codes, identity texts, the boot
# block and the match probes.
qv_test(net_vf4_tests LABEL net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/vf4/look_code_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vf4/identity_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vf4/boot_block_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vf4/probes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vf4/adapter_test.cpp
  LIBS qv_net_vf4)
target_include_directories(net_vf4_tests PRIVATE ${CMAKE_SOURCE_DIR})

# The adapter on a running board: the synthetic cartridge game "ZZZ" booted
# by the G1-DMA BIOS, two boards from one boot block. Each test holds
# several boards and snapshots.
qv_test(net_vf4_board_tests LABEL net RESOURCE_LOCK net_board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/vf4/board_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vf4/rollback_test.cpp
  LIBS qv_net_vf4 qv_rec)
target_include_directories(net_vf4_board_tests PRIVATE ${CMAKE_SOURCE_DIR})
qv_guest_program(TARGET net_vf4_board_tests ARCH sh4 NAME net_g1_boot_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
qv_guest_program(TARGET net_vf4_board_tests ARCH sh4 NAME zzz_game
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/vf4/zzz_game.s LINK_ADDR 0x8C010000)
