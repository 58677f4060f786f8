# The watch records from the lobby: the start and lobby frames readers.
qv_fuzz(watch_record_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_record_fuzz.cpp LIBS qv_net)
