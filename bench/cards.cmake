# Card speed: build/bench/cards prints unlock_slide_ms (one 1920 x 1080
# overlay frame while five unlock cards slide, the upload left out) and
# card_panels_us (how long a card panel refresh holds the card mutex).
qv_bench(cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards.cpp LIBS qv_menus qv_ui qv_plat)
if(TARGET cards)
  target_compile_definitions(cards PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
