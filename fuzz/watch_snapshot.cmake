# The late watcher's snapshot download: the record reader and its inflate.
qv_fuzz(watch_snapshot_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_snapshot_fuzz.cpp LIBS qv_net)
qv_fuzz_seeds(watch_snapshot_fuzz)
