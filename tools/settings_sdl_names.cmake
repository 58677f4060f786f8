# settings_sdl_names: regenerates app/settings/controls_sdl_names.cpp from SDL2.
find_package(SDL2 QUIET)
if(SDL2_FOUND)
  add_executable(settings_sdl_names ${CMAKE_CURRENT_LIST_DIR}/settings_sdl_names.cpp)
  target_link_libraries(settings_sdl_names PRIVATE SDL2::SDL2)
  set_target_properties(settings_sdl_names PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
endif()
