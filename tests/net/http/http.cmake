# The lobby's HTTP requests and WebSocket: a recording libcurl with no
# network, then the real libcurl against servers the tests start on
# 127.0.0.1 (plain, and TLS with a certificate made at test time).
find_program(QV_PYTHON3 python3)
find_program(QV_OPENSSL openssl)
qv_test(net_http_tests LABEL net
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/fake_curl_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/frame_parser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/request_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_frames_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tls_test.cpp
  LIBS qv_net)
if(TARGET net_http_tests)
  target_compile_definitions(net_http_tests PRIVATE
    QV_PYTHON3="${QV_PYTHON3}"
    QV_OPENSSL="${QV_OPENSSL}"
    QV_TLS_WS_SERVER="${CMAKE_CURRENT_LIST_DIR}/tls_ws_server.py")
endif()
