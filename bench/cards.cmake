# Card speed: build/bench/cards prints unlock_slide_ms (one 1920 x 1080
# overlay frame while five unlock cards slide, the upload left out) and
# card_panels_us (how long a card panel refresh holds the card mutex).
find_package(PNG QUIET)
qv_bench(cards SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards.cpp LIBS qv_menus qv_ui)
if(TARGET cards)
  target_compile_definitions(cards PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(PNG_FOUND)
    target_link_libraries(cards PRIVATE PNG::PNG)
    target_compile_definitions(cards PRIVATE QV_HAVE_PNG=1)
  endif()
endif()
