# Session datagrams from the network: a host and a guest session fed with
# fuzzed datagrams through in-memory links, stepped by the reference step.
qv_fuzz(net_session_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_session_fuzz.cpp LIBS qv_net)
