# The GPU raster interface without a GPU: the shared preparation, the
# in-flight slots with a test raster that draws on the CPU, and render to
# texture.
qv_test(render_gpu_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_raster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_prep_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_slots_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtt_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rtt_log_test.cpp
  LIBS qv_render qv_test_support)
