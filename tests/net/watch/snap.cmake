# Snapshots for late watchers: the worker and its job, the records and their
# checks, the loading, and the sending rules.
qv_test(net_snap_tests LABEL online_snap
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/snapper_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/snap_send_test.cpp
  LIBS qv_net)
target_include_directories(net_snap_tests PRIVATE ${CMAKE_SOURCE_DIR})
