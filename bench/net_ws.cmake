# The lobby's WebSocket and requests against servers on 127.0.0.1: a
# message's queued-to-wire latency, messages a second each way, and a
# request's round trip on a kept client against fresh handles.
qv_bench(net_ws SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_ws.cpp LIBS qv_net)
