# Online play in the program: the status line, the Start scan, the Rooms 2
# seat rules, the overlay's pieces and choices and the main loop's glue.
qv_test(online_play_tests LABEL online_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/play_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_overlay_test.cpp
  LIBS qv_online)
