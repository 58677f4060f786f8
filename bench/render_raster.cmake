# CPU raster and texture decode speed on a synthetic picture: build/bench/render_raster
# prints cpu_raster_ms_1=, cpu_raster_ms_4=, decode_mb_s_565= and decode_mb_s_vq=.
qv_bench(render_raster SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_raster.cpp LIBS qv_render)
