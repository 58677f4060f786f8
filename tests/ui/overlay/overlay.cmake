# The unlock cards on the menu host's overlay.
qv_test(unlock_card_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unlock_card_test.cpp
  LIBS qv_ui)
