# Spectating: the watch records, the viewer and the watching pace.
qv_test(net_watch_tests LABEL online_watch
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/record_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/live_stream_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/viewer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pace_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/publish_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/watching_test.cpp
  LIBS qv_net)
target_include_directories(net_watch_tests PRIVATE ${CMAKE_SOURCE_DIR})

# The watch paths end to end against the lobby stand-in on 127.0.0.1.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_test(net_watch_standin_tests LABEL online_watch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/standin_watch_test.cpp
    LIBS qv_net)
  target_include_directories(net_watch_standin_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(net_watch_standin_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()
