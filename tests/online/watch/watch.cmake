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

# The same with real adapters on the synthetic game, under the boards' lock.
if(Python3_Interpreter_FOUND)
  qv_test(online_watch_board_tests LABEL online_watch RESOURCE_LOCK net_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_watch_test.cpp
    LIBS qv_online)
endif()
if(TARGET online_watch_board_tests)
  target_include_directories(online_watch_board_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(online_watch_board_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  qv_guest_program(TARGET online_watch_board_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_watch_board_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
