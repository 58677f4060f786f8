# Arbitrary lobby answers through the lobby conversation of an online
# object on a FakeGame, with no libcurl and no datagram leaving.
qv_fuzz(online_answer_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_answer_fuzz.cpp LIBS qv_online)
if(TARGET online_answer_fuzz)
  target_include_directories(online_answer_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
endif()
# A hosted room's WebSocket (and its waits over HTTPS) on the in-process lobby.
qv_fuzz(online_room_socket_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_room_socket_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_online)
qv_fuzz_seeds(online_room_socket_fuzz)
