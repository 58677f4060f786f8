# Swatch speed: build/bench/swatches prints compare_us (one comparison of
# 256 x 256 textures, the slower path; both paths printed too),
# render_set_ms (one set job on an instant preview, the waits left out),
# file_write_ms and file_read_ms (32 sets), and set_job_s (one set job on
# the preview's stand-in set, a minute or more on the CPU raster).
qv_bench(swatches SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatches.cpp ${CMAKE_CURRENT_LIST_DIR}/swatches_job.cpp
  LIBS qv_preview)
if(TARGET swatches)
  target_compile_definitions(swatches PRIVATE QV_PREVIEW_ROMS_DIR="${CMAKE_BINARY_DIR}/tests/preview/roms")
endif()
