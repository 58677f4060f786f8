# The widescreen repairs on synthetic scenes, and a golden wide picture
# of a synthetic title screen under tests/render/golden.
find_package(PNG REQUIRED)
qv_test(render_widescreen_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/widescreen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widescreen_golden_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/widescreen_flow_test.cpp
  LIBS qv_render qv_test_support PNG::PNG)
