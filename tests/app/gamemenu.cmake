# The pause menu's root, Display and Sound pages against a fake front end.
qv_test(gamemenu_tests LABEL gamemenu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_menus_test.cpp
  LIBS qv_app)
