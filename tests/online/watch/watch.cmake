# The host's push slots and the publishing of a match by two online objects,
# against the lobby stand-in on 127.0.0.1.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_test(online_watch_tests LABEL online_watch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_posts_test.cpp ${CMAKE_CURRENT_LIST_DIR}/publish_online_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/watch_online_test.cpp
    LIBS qv_online)
  target_include_directories(online_watch_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_watch_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()
