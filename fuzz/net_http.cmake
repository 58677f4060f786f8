# The WebSocket frame parser on arbitrary server bytes in arbitrary splits.
qv_fuzz(ws_frame_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ws_frame_fuzz.cpp LIBS qv_net)
# A WebSocket's whole connection (its opening answer and receive loop) on a
# lobby's bytes through the in-process lobby.
qv_fuzz(ws_socket_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ws_socket_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp
  LIBS qv_net)
qv_fuzz_seeds(ws_socket_fuzz)
