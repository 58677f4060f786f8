# The online service core: text rules, the lobby base, error lines, the room
# list rules, the identity and the object's life, and the request machinery
# against the lobby stand-in on 127.0.0.1.
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  message(WARNING "python3 missing: the online service tests are left out")
  return()
endif()
set(QV_ONLINE_TEST_DEFS
  QV_PYTHON3="${Python3_EXECUTABLE}"
  QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")

qv_test(online_core_tests LABEL online_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby/lobby_base_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby/lobby_error_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/online_object_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/identity/identity_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby/room_rows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby/room_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lobby/requests_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/tools/lobby/standin_test.cpp
  LIBS qv_online qv_menus)
if(TARGET online_core_tests)
  target_compile_definitions(online_core_tests PRIVATE ${QV_ONLINE_TEST_DEFS})
endif()

# The quit raises the HTTP layer's stop flag for the rest of the process:
# these cases run apart from the others, each in a process of its own.
qv_test(online_quit_tests LABEL online_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/quit_test.cpp
  LIBS qv_online)
if(TARGET online_quit_tests)
  target_compile_definitions(online_quit_tests PRIVATE ${QV_ONLINE_TEST_DEFS})
endif()
