# Netplay session core: packets, links, the handshake, the running match and
# the automatic input delay. Traffic goes only to 127.0.0.1 and ::1.
qv_test(net_tests LABEL net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/packet_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/udp_link_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_links_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handshake_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/running_match_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/auto_delay_test.cpp
  LIBS qv_net)
