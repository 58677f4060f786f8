# The room list's cost on the main thread: the browse_poll call that takes a
# 1 MiB /v1/online answer from a server on 127.0.0.1.
qv_bench(online_list SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_list.cpp LIBS qv_online)
