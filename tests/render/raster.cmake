# The CPU raster on scenes the tests build in a few lines; golden pictures
# under tests/render/golden.
find_package(PNG REQUIRED)
qv_test(render_raster_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/raster_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/raster_golden_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/depth_sort_test.cpp
  LIBS qv_render qv_test_support PNG::PNG)
