# Online page speed: build/bench/online_menu prints browser_build_ms (the
# Online page with 100 listed rooms built and laid out at 1920 x 1080) and
# refresh_idle_us (the per-frame refresh with nothing changed);
# room_page_build_ms (a room page with 40 in line at 1280 x 960);
# create_room_build_ms (the Create room page built and laid out); and
# screen_build_ms (the slowest screen of online play, goal 5 ms).
qv_bench(online_menu SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/online_menu_room.cpp ${CMAKE_CURRENT_LIST_DIR}/online_menu_screens.cpp
  LIBS qv_online_menu qv_plat)
if(TARGET online_menu)
  target_compile_definitions(online_menu PRIVATE QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_dependencies(online_menu flag_sheet_png)
endif()
