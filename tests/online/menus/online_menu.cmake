# The Online page, its browser and the pages behind it, with the starts the
# pages call recorded.
qv_test(online_page_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/online_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_pages_test.cpp
  LIBS qv_online_menu)

# Create room, the Room page of a listed room and the pause menu's match
# rows, with the starts they call recorded.
qv_test(online_create_view_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/create_room_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room_view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_rows_test.cpp
  LIBS qv_online_menu qv_menus)

# The screens of a running or finished activity, their step strip and the
# copy note, from hand-made online states.
qv_test(online_screen_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/copy_note_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/running_screens_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/after_screens_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screens_upkeep_test.cpp
  LIBS qv_online_menu)

# The Online page against the lobby stand-in on 127.0.0.1, drawn with the
# build's assets and flag sheet.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  qv_test(online_page_lobby_tests LABEL online_menu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_lobby_test.cpp
    LIBS qv_online_menu)
  if(TARGET online_page_lobby_tests)
    target_compile_definitions(online_page_lobby_tests PRIVATE
      QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
    add_dependencies(online_page_lobby_tests flag_sheet_png)
  endif()
endif()

# The screens in this process against the stand-in: two online objects on
# fake games meet, fail and play again while one of them shows the screens.
if(Python3_Interpreter_FOUND)
  qv_test(online_screens_run_tests LABEL online_menu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/screens_run_test.cpp
    LIBS qv_online_menu)
  if(TARGET online_screens_run_tests)
    target_compile_definitions(online_screens_run_tests PRIVATE
      QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  endif()
endif()

# The Online row and pages in the running front end on the demo set.
if(TARGET qv_demo_set AND NOT QV_SANITIZE)
  qv_test(online_menu_run_tests LABEL online_menu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_run_test.cpp
    LIBS qv_app qv_test_support)
  if(TARGET online_menu_run_tests)
    target_compile_definitions(online_menu_run_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(online_menu_run_tests qv_demo_set flag_sheet_png)
  endif()
endif()

# The program in a real X window (Xvfb) on the net set and the lobby
# stand-in, driven with xdotool: the browser shows a listed room's flag and
# a typed code enters a Rooms 2 room. Fails, never skips, without Xvfb or
# xdotool.
if(NOT QV_SANITIZE AND NOT QV_FUZZ AND Python3_Interpreter_FOUND)
  add_test(NAME online_menu_x11_browser
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py x11-browser
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-x11)
  set_tests_properties(online_menu_x11_browser PROPERTIES LABELS "online_menu_x11;nosan" TIMEOUT 300)
  # That driver killed as the test runner kills a test at its time-out, with
  # Xvfb, the stand-in and the program running: none of them is left.
  add_test(NAME online_menu_x11_browser_killed
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/support/killed_run.py --expect Xvfb,lobby.py,quorvane --
            ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py x11-browser
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-x11-killed)
  set_tests_properties(online_menu_x11_browser_killed PROPERTIES LABELS "online_menu_x11;nosan" TIMEOUT 200)
  # Two programs side by side on one display and the stand-in's table: one
  # creates a room from its pages, the other enters by the code, is called
  # and seated with READY NOW, plays, and leaves from the pause menu.
  add_test(NAME online_menu_x11_rooms
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py x11-rooms
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-x11-rooms)
  set_tests_properties(online_menu_x11_rooms PROPERTIES LABELS "online_menu_x11;nosan" TIMEOUT 300 PROCESSORS 2 COST 20)
  # Three programs at one table: Start answers a call with the menu closed,
  # the guest is killed mid-match and comes back, a third watches.
  add_test(NAME online_menu_x11_table
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py x11-table
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-x11-table)
  # Its programs mostly wait (alpha's 30 s before the replay is let go), so
  # it keeps about one processor busy; two covers the match with the watcher.
  set_tests_properties(online_menu_x11_table PROPERTIES LABELS "online_menu_x11;online_e2e;nosan"
    TIMEOUT 300 PROCESSORS 2 COST 60)
endif()

# The room page, its markup and the room settings page over hand-made room
# records, on the online object's own room operations.
qv_test(room2_page_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/room2_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room2_html_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room2_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/room2_driver_test.cpp
  LIBS qv_online_menu)

# The room page of three members in one process on the stand-in's table.
if(Python3_Interpreter_FOUND)
  qv_test(room2_page_lobby_tests LABEL online_menu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/room2_run_test.cpp
    LIBS qv_online_menu)
  if(TARGET room2_page_lobby_tests)
    target_compile_definitions(room2_page_lobby_tests PRIVATE
      QV_PYTHON3="${Python3_EXECUTABLE}" QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
  endif()
endif()

# Two programs on one Xvfb display and the stand-in: the failure screen's
# check mark and TRY AGAIN, then a quick match whose opponent quits and the
# match over screen's PLAY AGAIN. Fails, never skips, without Xvfb or xdotool.
if(NOT QV_SANITIZE AND NOT QV_FUZZ AND Python3_Interpreter_FOUND)
  add_test(NAME online_menu_x11_screens
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/online/programs.py x11-screens
            --program ${CMAKE_BINARY_DIR}/quorvane --set ${CMAKE_BINARY_DIR}/tests/net-set
            --work ${CMAKE_BINARY_DIR}/tests/online-x11-screens)
  set_tests_properties(online_menu_x11_screens PROPERTIES LABELS "online_menu_x11;nosan" TIMEOUT 300 PROCESSORS 2 COST 12)
endif()
