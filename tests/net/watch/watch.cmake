# Spectating: the watch records, the viewer and the watching pace.
qv_test(net_watch_tests LABEL online_watch
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_stream_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/viewer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/publish_test.cpp
  LIBS qv_net)
target_include_directories(net_watch_tests PRIVATE ${CMAKE_SOURCE_DIR})
