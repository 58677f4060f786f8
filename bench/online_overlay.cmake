# Online overlay speed: build/bench/online_overlay prints idle_pass_us (a
# glue pass with nothing shown changing) and stats_update_ms (one
# statistics update drawn) at 1920 x 1080 in a match on a fake session.
qv_bench(online_overlay SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_overlay.cpp LIBS qv_online qv_ui)
if(TARGET online_overlay)
  target_compile_definitions(online_overlay PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
