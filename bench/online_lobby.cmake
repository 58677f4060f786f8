# A room-code attempt against the lobby stand-in on 127.0.0.1: the longest
# tick while every answer is held back, the time to a match, its requests.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_bench(online_lobby SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_lobby.cpp LIBS qv_online)
  if(TARGET online_lobby)
    target_include_directories(online_lobby PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(online_lobby PRIVATE
      QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  endif()
endif()
