# The online service's rules on lobby and user bytes: address hiding, codes,
# names, the lobby's error answers and the room list's rows.
qv_fuzz(online_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_text_fuzz.cpp LIBS qv_online)
# A typed join address and a peer's refusal text from arbitrary bytes.
qv_fuzz(online_peer_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_peer_text_fuzz.cpp LIBS qv_online)
