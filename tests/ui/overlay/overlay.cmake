# The unlock cards on the menu host's overlay.
qv_test(unlock_card_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/unlock_card_test.cpp
  LIBS qv_ui)

# The online overlay's pieces as markup.
qv_test(net_overlay_tests LABEL online_ui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_overlay_test.cpp
  LIBS qv_ui)
