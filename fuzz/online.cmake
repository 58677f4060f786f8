# The online service's rules on lobby and user bytes: address hiding, codes,
# names, the lobby's error answers and the room list's rows.
qv_fuzz(online_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_text_fuzz.cpp LIBS qv_online)
# A typed join address and a peer's refusal text from arbitrary bytes.
qv_fuzz(online_peer_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_peer_text_fuzz.cpp LIBS qv_online)
# room2.txt, the kept Rooms 2 membership, and the enter request made from it.
qv_fuzz(room2_place_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/room2_place_fuzz.cpp LIBS qv_online)
qv_fuzz_seeds(room2_place_fuzz)
# Watching and publishing on the in-process lobby's answers and sockets.
qv_fuzz(online_watch_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_watch_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_online)
qv_fuzz_seeds(online_watch_fuzz)
qv_fuzz(online_publish_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_publish_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_online)
qv_fuzz_seeds(online_publish_fuzz)
