# The GPU raster interface without a GPU: the shared preparation, the
# in-flight slots with a test raster that draws on the CPU, and render to
# texture.
qv_test(render_gpu_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/test_raster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_prep_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu_slots_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../rtt/rtt_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../rtt/rtt_log_test.cpp
  LIBS qv_render qv_test_support)

# The slots and the completion path under ThreadSanitizer (not in the
# address-sanitizer build, which cannot be mixed with it). The slot code is
# built into the test with instrumentation; the rest comes from qv_render.
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  qv_test(render_gpu_tsan_tests LABEL render
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/test_raster.cpp
      ${CMAKE_CURRENT_LIST_DIR}/gpu_slots_test.cpp
      ${CMAKE_SOURCE_DIR}/render/gpu/gpu_slots.cpp
    LIBS qv_render qv_test_support)
  if(TARGET render_gpu_tsan_tests)
    target_compile_options(render_gpu_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(render_gpu_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()
