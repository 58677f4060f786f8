# The customise page's picture: build/bench/customise prints
# draw_picture_us (a call with no new picture, SDL's batch not flushed) and
# draw_picture_new_ms (a new 1920 x 1440 picture copied and uploaded); then
# the page itself at 1920 x 1080: page_html_us (the Head panel with 84
# cells; page_html_colours_us the Colors panel), page_build_ms (markup to a
# laid-out document) and page_draw_ms (a full draw).
qv_bench(customise SOURCES ${CMAKE_CURRENT_LIST_DIR}/customise.cpp ${CMAKE_CURRENT_LIST_DIR}/customise_page.cpp
  LIBS qv_customise qv_plat)
if(TARGET customise)
  target_compile_definitions(customise PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
