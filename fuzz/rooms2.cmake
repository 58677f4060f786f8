# The Rooms 2 client's socket messages, request answers and room states
# from arbitrary lobby bytes.
qv_fuzz(rooms2_state_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rooms2_state_fuzz.cpp LIBS qv_online)
# Entering a room and its polls, socket and operations on the in-process lobby.
qv_fuzz(rooms2_poll_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rooms2_poll_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_online)
qv_fuzz_seeds(rooms2_poll_fuzz)
