# The Rooms 2 client's socket messages, request answers and room states
# from arbitrary lobby bytes.
qv_fuzz(rooms2_state_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/rooms2_state_fuzz.cpp LIBS qv_online)
