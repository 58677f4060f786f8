# Scene building speed on a frame of 2,550 polygons made by the test TA
# stream builder; CPU raster and texture decode speed (render_raster.cpp);
# the program's busy picture as the drawing thread draws it (render_busy.cpp);
# geometry-chip models, lighting and in-betweens (render_geometry.cpp); the
# widescreen repairs (render_widescreen.cpp).
qv_bench(render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render.cpp ${CMAKE_CURRENT_LIST_DIR}/render_raster.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_busy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_geometry.cpp ${CMAKE_CURRENT_LIST_DIR}/render_widescreen.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/geometry_builder.cpp LIBS qv_render)
