# n2run: the headless board runner. Subcommands and run options live in
# tools/n2run/, one file per area.
file(GLOB QV_N2RUN_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/n2run/*.cpp)
add_executable(n2run ${QV_N2RUN_SOURCES})
find_package(PkgConfig REQUIRED)
pkg_check_modules(QV_PNG REQUIRED IMPORTED_TARGET libpng)
target_link_libraries(n2run PRIVATE qv_plat qv_game qv_board qv_render qv_rec qv_preview PkgConfig::QV_PNG)
set_target_properties(n2run PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
