# The WebSocket frame parser on arbitrary server bytes in arbitrary splits.
qv_fuzz(ws_frame_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/ws_frame_fuzz.cpp LIBS qv_net)
