# The game adapter's parsers on peer bytes: identity texts (with the look
# share codes inside them) and boot blocks with their watcher tails.
qv_fuzz(net_identity_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_identity_fuzz.cpp LIBS qv_net_vf4)
qv_fuzz(net_block_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_block_fuzz.cpp LIBS qv_net_vf4)
# A downloaded state's trailer into the adapter, over a valid board snapshot.
qv_fuzz(net_state_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_state_fuzz.cpp LIBS qv_net_vf4 qv_board)
if(TARGET net_state_fuzz)
  qv_guest_program(TARGET net_state_fuzz ARCH sh4 NAME net_state_fuzz_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/maple_jvs.s LINK_ADDR 0xA0000000)
endif()
qv_fuzz_seeds(net_state_fuzz)
