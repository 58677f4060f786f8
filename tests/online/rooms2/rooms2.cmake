# The Rooms 2 client: room states, operations, entering and the kept
# membership, leaving, the socket and the HTTP polls, against the lobby
# stand-in on 127.0.0.1 where a lobby is needed.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 missing: the Rooms 2 tests are left out")
  return()
endif()
qv_test(rooms2_tests LABEL rooms2
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ops_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/place_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/enter_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/leave_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/socket_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/two_members_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/standin_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/answers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hooks_test.cpp
  LIBS qv_online)
if(TARGET rooms2_tests)
  target_compile_definitions(rooms2_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}"
    QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()

# The quit raises the process's stop flags for good: a program of its own.
qv_test(rooms2_quit_tests LABEL rooms2
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quit_test.cpp
  LIBS qv_online)
if(TARGET rooms2_quit_tests)
  target_compile_definitions(rooms2_quit_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}"
    QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()

# Two programs on the net set: one creates a room on the stand-in, the other
# enters it by the code the first logged (a processor's worth, mostly the
# meeting).
if(DEFINED QV_NET_DIR)
  add_test(NAME online_e2e_rooms2
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py rooms2
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${QV_NET_DIR} --work ${CMAKE_BINARY_DIR}/tests/online-rooms2
            --lobby ${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py)
  set_tests_properties(online_e2e_rooms2 PROPERTIES LABELS "online_e2e;nosan" TIMEOUT 200)
endif()

# The table: seats and their sessions, their end, the results told.
qv_test(rooms2_table_tests LABEL rooms2
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/seat_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ended_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_result_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/regather_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_fuzz_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/seat_watch_test.cpp
  LIBS qv_online)

# Watching from a room's line: the room's rules in the watch, on hand-made records.
qv_test(rooms2_watch_tests LABEL online_watch
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/watch_room_test.cpp
  LIBS qv_online)

# Three members of one room on the stand-in's table, in one process.
qv_test(rooms2_table_standin_tests LABEL rooms2
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/table_standin_test.cpp
  LIBS qv_online)
if(TARGET rooms2_table_standin_tests)
  target_compile_definitions(rooms2_table_standin_tests PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}"
    QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()

# Hide my IP on both: the table's match through coturn on 127.0.0.1 (the
# relay tests' fixture).
find_program(QV_ROOMS2_TURNSERVER turnserver)
if(QV_ROOMS2_TURNSERVER)
  add_executable(rooms2_turn_tests ${CMAKE_CURRENT_LIST_DIR}/turn_test.cpp)
  target_link_libraries(rooms2_turn_tests PRIVATE qv_online GTest::gtest GTest::gtest_main Threads::Threads)
  target_include_directories(rooms2_turn_tests PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(rooms2_turn_tests PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QV_PYTHON3="${Python3_EXECUTABLE}"
    QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  set_target_properties(rooms2_turn_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS rooms2_turn_tests)
  add_test(NAME rooms2_turn COMMAND rooms2_turn_tests)
  set_tests_properties(rooms2_turn PROPERTIES
    FIXTURES_REQUIRED net_turn LABELS "rooms2;net_turn" TIMEOUT 120
    ENVIRONMENT "QV_TURN_DIR=${CMAKE_BINARY_DIR}/tests/turn-main")
endif()

# Two adapters on the synthetic game through one seat, under the boards' lock.
qv_test(rooms2_board_seat_tests LABEL rooms2 RESOURCE_LOCK net_board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/board_seat_test.cpp
  LIBS qv_online)
if(TARGET rooms2_board_seat_tests)
  target_include_directories(rooms2_board_seat_tests PRIVATE ${CMAKE_SOURCE_DIR})
  qv_guest_program(TARGET rooms2_board_seat_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET rooms2_board_seat_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()

# Three programs on the net set at one table of the stand-in; about two
# processors busy, as the third waits in the line.
if(DEFINED QV_NET_DIR)
  add_test(NAME online_e2e_rooms2_table
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py rooms2_table
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${QV_NET_DIR} --work ${CMAKE_BINARY_DIR}/tests/online-rooms2-table
            --lobby ${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py)
  set_tests_properties(online_e2e_rooms2_table PROPERTIES LABELS "online_e2e;nosan" TIMEOUT 200 PROCESSORS 2 COST 50)
  # The guest's program killed mid-match and started again: the next match.
  # Alpha waits out its 30 s alone, so it keeps half a processor busy.
  add_test(NAME online_e2e_rooms2_rejoin
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py rooms2_rejoin
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${QV_NET_DIR} --work ${CMAKE_BINARY_DIR}/tests/online-rooms2-rejoin
            --lobby ${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py)
  set_tests_properties(online_e2e_rooms2_rejoin PROPERTIES LABELS "online_e2e;rooms2;nosan" TIMEOUT 300 COST 60)
endif()

# The stand-in's table: missed calls, pairs kept apart, the table's watch code.
add_test(NAME rooms2_standin_table
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/table_standin_test.py ${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py)
set_tests_properties(rooms2_standin_table PROPERTIES LABELS rooms2 TIMEOUT 120)
