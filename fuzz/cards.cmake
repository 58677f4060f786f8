# The card sprites' finder, decoding and cutting on raw bytes (no SDL).
qv_fuzz(game_sprites_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_sprites_fuzz.cpp LIBS qv_card_art)
