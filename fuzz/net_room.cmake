# The lobby-matched link fed datagrams from every kind of sender without a
# socket, and STUN decoding with the integrity check.
qv_fuzz(net_roomlink_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_room_fuzz.cpp LIBS qv_net)
qv_fuzz(net_stun_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_stun_fuzz.cpp LIBS qv_net)
