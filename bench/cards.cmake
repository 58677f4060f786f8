# Card speed: build/bench/cards prints unlock_slide_ms (one 1920 x 1080
# overlay frame while five unlock cards slide, the upload left out) and
# card_panels_us (how long a card panel refresh holds the card mutex), and
# the per-frame card work: card_hud_us, player_card_same_us, emblem_page_us
# (each with SDL's batch not flushed) and sprite_load_ms.
qv_bench(cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards.cpp ${CMAKE_CURRENT_LIST_DIR}/cards_frame.cpp
  LIBS qv_menus qv_entry qv_cards qv_ui qv_plat)
if(TARGET cards)
  target_compile_definitions(cards PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
