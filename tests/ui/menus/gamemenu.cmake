# The pause menu's root, Display and Sound pages against a fake front end.
qv_test(gamemenu_tests LABEL gamemenu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_menus_test.cpp ${CMAKE_CURRENT_LIST_DIR}/game_menus_game_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cheats_test.cpp ${CMAKE_CURRENT_LIST_DIR}/progress_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/emblem_atlas_test.cpp
  LIBS qv_app)

# The Display and Sound pages reached with keys in the running front end
# under SDL's dummy video driver, on the front end's demo set.
if(TARGET qv_demo_set AND NOT QV_SANITIZE)
  qv_test(gamemenu_e2e_tests LABEL gamemenu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_menus_e2e_test.cpp
    LIBS qv_app qv_test_support)
  if(TARGET gamemenu_e2e_tests)
    target_compile_definitions(gamemenu_e2e_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(gamemenu_e2e_tests qv_demo_set)
    if(TARGET qv_game_fixture)
      add_dependencies(gamemenu_e2e_tests qv_game_fixture)
    endif()
  endif()
endif()

# The Controls and binding pages against a fake front end.
qv_test(gamemenu_controls_tests LABEL gamemenu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_menus_controls_test.cpp
  LIBS qv_app)

# The button set-up on SDL's virtual joystick.
qv_test(gamemenu_setup_tests LABEL gamemenu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/button_setup_test.cpp
  LIBS qv_app)

# Bindings made in the running front end's Controls pages.
if(TARGET qv_demo_set AND NOT QV_SANITIZE)
  qv_test(gamemenu_controls_e2e_tests LABEL gamemenu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/controls_e2e_test.cpp
    LIBS qv_app)
  if(TARGET gamemenu_controls_e2e_tests)
    target_compile_definitions(gamemenu_controls_e2e_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(gamemenu_controls_e2e_tests qv_demo_set)
  endif()
endif()

# Both players' cards from their profiles.
qv_test(card_panels_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_panels_test.cpp
  LIBS qv_menus)

# Every page of the pause menu laid out at 4:3, 16:9, 21:9 and a narrow window.
qv_test(menu_walk_tests LABEL menu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_page_walk_test.cpp
  LIBS qv_app)

# Progress through a real X11 window under xvfb-run, keys from xdotool.
if(TARGET qv_game_fixture AND NOT QV_SANITIZE AND NOT QV_FUZZ)
  find_program(QV_XVFB_RUN xvfb-run)
  add_executable(gamemenu_x11_tests ${CMAKE_CURRENT_LIST_DIR}/progress_x11_test.cpp)
  target_link_libraries(gamemenu_x11_tests PRIVATE qv_app GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(gamemenu_x11_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(gamemenu_x11_tests PRIVATE QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(gamemenu_x11_tests qv_game_fixture)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS gamemenu_x11_tests)
  if(QV_XVFB_RUN)
    add_test(NAME ProgressPage.CommentTypedThroughX11IsKeptInLooksIni
      COMMAND ${QV_XVFB_RUN} -a -s "-screen 0 1280x800x24" env QV_XVFB=1 $<TARGET_FILE:gamemenu_x11_tests>)
    set_tests_properties(ProgressPage.CommentTypedThroughX11IsKeptInLooksIni PROPERTIES LABELS gamemenu TIMEOUT 600)
  endif()
endif()
