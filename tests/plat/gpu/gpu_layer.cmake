# The GPU layer on whatever Vulkan device there is (lavapipe in CI); the
# tests skip when there is none.
qv_test(render_gpu_layer_tests LABEL render
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gpu_layer_test.cpp
  LIBS qv_gpu)
if(TARGET render_gpu_layer_tests)
  qv_spirv_shader(TARGET render_gpu_layer_tests NAME test_quad_vert SOURCE ${CMAKE_CURRENT_LIST_DIR}/test_quad.vert)
  qv_spirv_shader(TARGET render_gpu_layer_tests NAME test_texel_frag SOURCE ${CMAKE_CURRENT_LIST_DIR}/test_texel.frag)
  # Once more with the validation layer on: any message fails the test.
  add_test(NAME render_gpu_layer_validation COMMAND render_gpu_layer_tests)
  set_tests_properties(render_gpu_layer_validation PROPERTIES LABELS "render" ENVIRONMENT "VF4_GPU_DEBUG=1")
endif()
