# Two sessions over the test relay on a virtual clock: packets and bytes each
# way, rollbacks, stalls, poll cost, the auto delay it settles on.
qv_bench(net_session SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_session.cpp LIBS qv_net)
