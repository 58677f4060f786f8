# The raster's shader programs and their keys, on whatever Vulkan device
# there is; again with the validation layer on.
qv_test(render_gpu_shader_tests LABEL render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_gpu_shaders_test.cpp
  LIBS qv_render qv_gpu)
if(TARGET render_gpu_shader_tests)
  add_test(NAME render_gpu_shader_validation COMMAND render_gpu_shader_tests)
  set_tests_properties(render_gpu_shader_validation PROPERTIES LABELS "render" ENVIRONMENT "VF4_GPU_DEBUG=1")
endif()

# The Vulkan raster against the CPU raster; again with the validation layer.
qv_test(render_sdl_gpu_raster_tests LABEL render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_gpu_raster_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sdl_gpu_limits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/driver_suppressions.cpp
  LIBS qv_render qv_gpu qv_test_support)
if(TARGET render_sdl_gpu_raster_tests)
  add_test(NAME render_sdl_gpu_raster_validation COMMAND render_sdl_gpu_raster_tests)
  set_tests_properties(render_sdl_gpu_raster_validation PROPERTIES LABELS "render" ENVIRONMENT "VF4_GPU_DEBUG=1")
endif()

# The raster's read-back thread and slots under ThreadSanitizer (the driver
# itself is not instrumented; its locks still order what it hands over).
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  qv_test(render_sdl_gpu_tsan_tests LABEL render
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_gpu_raster_test.cpp ${CMAKE_SOURCE_DIR}/render/gpu/sdl_gpu_raster.cpp
      ${CMAKE_SOURCE_DIR}/render/gpu/gpu_slots.cpp ${CMAKE_CURRENT_LIST_DIR}/driver_suppressions.cpp
    LIBS qv_render qv_gpu qv_test_support)
  if(TARGET render_sdl_gpu_tsan_tests)
    target_compile_options(render_sdl_gpu_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(render_sdl_gpu_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()
