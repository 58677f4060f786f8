# The game adapter's parsers on peer bytes: identity texts (with the look
# share codes inside them) and boot blocks with their watcher tails.
qv_fuzz(net_identity_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_identity_fuzz.cpp LIBS qv_net_vf4)
qv_fuzz(net_block_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_block_fuzz.cpp LIBS qv_net_vf4)
