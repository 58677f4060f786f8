# Customise page speed: build/bench/customise prints page_html_us (the Head
# panel with 84 cells, and the Colors panel), page_build_ms (markup to a
# laid-out document) and page_draw_ms (a full draw) at 1920 x 1080.
qv_bench(customise SOURCES ${CMAKE_CURRENT_LIST_DIR}/customise.cpp LIBS qv_customise qv_plat)
if(TARGET customise)
  target_compile_definitions(customise PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
