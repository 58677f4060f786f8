# Scene building speed on a frame of 2,550 polygons made by the test TA
# stream builder; CPU raster and texture decode speed (render_raster.cpp).
qv_bench(render SOURCES ${CMAKE_CURRENT_LIST_DIR}/render.cpp ${CMAKE_CURRENT_LIST_DIR}/render_raster.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp LIBS qv_render)
