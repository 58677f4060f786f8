# The watch records from the lobby: the start and lobby frames readers.
qv_fuzz(watch_record_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_record_fuzz.cpp LIBS qv_net)
qv_fuzz_seeds(watch_record_fuzz)
# The watcher's player on records once read: frames, snapshots and the pace.
qv_fuzz(watch_viewer_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_viewer_fuzz.cpp LIBS qv_net)
qv_fuzz_seeds(watch_viewer_fuzz)
# The live stream's u32-length records, through the streaming GET and in pieces.
qv_fuzz(watch_live_stream_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_live_stream_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_net)
qv_fuzz_seeds(watch_live_stream_fuzz)
