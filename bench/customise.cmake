# The customise page's picture: build/bench/customise prints
# draw_picture_us (a call with no new picture, SDL's batch not flushed) and
# draw_picture_new_ms (a new 1920 x 1440 picture copied and uploaded).
qv_bench(customise SOURCES ${CMAKE_CURRENT_LIST_DIR}/customise.cpp LIBS qv_customise)
