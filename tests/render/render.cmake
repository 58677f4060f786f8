# The renderer: scene builder, worker pool, picture flow and its steps.
qv_test(render_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scene_builder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_commands_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker_pool_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_steps_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/renderer_test.cpp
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
