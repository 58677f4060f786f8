# Swatch speed: build/bench/swatches prints compare_us (one comparison of
# 256 x 256 textures, the slower path; both paths printed too),
# render_set_ms (one set job on an instant preview, the waits left out),
# file_write_ms and file_read_ms (32 sets).
qv_bench(swatches SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatches.cpp LIBS qv_swatches)
