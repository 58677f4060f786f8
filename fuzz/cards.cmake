# The card sprites' finder, decoding and cutting on raw bytes (no SDL).
qv_fuzz(game_sprites_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/game_sprites_fuzz.cpp LIBS qv_card_art)
# swatches.txt's reader and writer on raw bytes.
qv_fuzz(swatches_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatches_file_fuzz.cpp LIBS qv_swatches)
