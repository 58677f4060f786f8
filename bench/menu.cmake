# Menu speed: build/bench/menu prints page_build_ms (markup to a laid-out
# document) and draw_ms for a 68-row page at 1920 x 1080.
qv_bench(menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu.cpp LIBS qv_ui qv_plat)
if(TARGET menu)
  target_compile_definitions(menu PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
