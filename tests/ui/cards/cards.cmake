# The card sprites cut from a made-up game image, the card overlay drawn on
# a software renderer and read back, and the player card panel's markup.
qv_test(card_sprites_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/card_sprites_test.cpp ${CMAKE_CURRENT_LIST_DIR}/card_hud_test.cpp
  LIBS qv_cards)
qv_test(player_card_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/player_card_test.cpp
  LIBS qv_ui)
