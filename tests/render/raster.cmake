# The CPU raster on scenes the tests build in a few lines; golden pictures
# under tests/render/golden.
find_package(PNG REQUIRED)
qv_test(render_raster_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_picture_state_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_simd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_ways_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_band_ways_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_wide_lanes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_edges_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/raster_golden_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster/depth_sort_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry/geometry_golden_test.cpp
  LIBS qv_render qv_test_support PNG::PNG)

# n2run draws the rendering BIOS's strips. Needs n2run and the BIOS image,
# so it stays out of the sanitizer build (label nosan, not in all_tests).
if(NOT QV_SANITIZE)
  add_executable(render_n2run_raster_tests ${CMAKE_CURRENT_LIST_DIR}/n2run_raster_test.cpp)
  target_link_libraries(render_n2run_raster_tests PRIVATE GTest::gtest GTest::gtest_main PNG::PNG)
  set_target_properties(render_n2run_raster_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(render_n2run_raster_tests PRIVATE
    QV_BINARY_DIR="${CMAKE_BINARY_DIR}" QV_N2RUN="$<TARGET_FILE:n2run>")
  add_dependencies(render_n2run_raster_tests n2run qv_ta_bios_image)
  gtest_discover_tests(render_n2run_raster_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "render;nosan")
endif()
