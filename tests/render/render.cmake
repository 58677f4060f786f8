# The renderer: scene builder, worker pool, picture flow and its steps.
qv_test(render_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scene/scene_builder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene/scene_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker_pool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene/picture_steps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry/geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry/lighting_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/geometry/tween_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gpu/driver_suppressions.cpp
  LIBS qv_render qv_test_support)

# End to end: the rendering BIOS's frames as PNG pictures of the right size.
add_test(NAME render_n2run_pictures
  COMMAND ${CMAKE_COMMAND} -DN2RUN=$<TARGET_FILE:n2run> -DBIOS=${CMAKE_BINARY_DIR}/tests/bios/ta_render.bin
          -DDIR=${CMAKE_BINARY_DIR}/tests/render_n2run_pictures
          -P ${CMAKE_CURRENT_LIST_DIR}/n2run_pictures.cmake-script)
set_tests_properties(render_n2run_pictures PROPERTIES LABELS "render;nosan")

# The worker pool under ThreadSanitizer (not in the address-sanitizer
# build, which cannot be mixed with it).
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  qv_test(render_pool_tsan_tests LABEL render
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/worker_pool_test.cpp ${CMAKE_SOURCE_DIR}/render/worker_pool.cpp)
  if(TARGET render_pool_tsan_tests)
    target_compile_options(render_pool_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(render_pool_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()

# n2run draws frame files made by the test: an in-between picture of two,
# and a render to a texture.
find_package(PNG REQUIRED)
if(NOT QV_SANITIZE)
  add_executable(render_n2run_blend_tests ${CMAKE_CURRENT_LIST_DIR}/n2run_blend_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/n2run_rtt_test.cpp)
  target_link_libraries(render_n2run_blend_tests PRIVATE qv_test_support GTest::gtest GTest::gtest_main PNG::PNG)
  target_include_directories(render_n2run_blend_tests PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(render_n2run_blend_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(render_n2run_blend_tests PRIVATE
    QV_BINARY_DIR="${CMAKE_BINARY_DIR}" QV_N2RUN="$<TARGET_FILE:n2run>")
  add_dependencies(render_n2run_blend_tests n2run)
  gtest_discover_tests(render_n2run_blend_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "render;nosan")
endif()
