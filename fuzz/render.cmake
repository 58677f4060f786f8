# The renderer's scene builder, and the frame files it reads.
qv_fuzz(fuzz_scene_builder SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_builder_fuzz.cpp LIBS qv_render)
qv_fuzz(fuzz_ta_frame_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/ta_frame_file_fuzz.cpp LIBS qv_render)
qv_fuzz(fuzz_frame_raster SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_raster_fuzz.cpp LIBS qv_render)

# Whole frames to start from, written at build time beside the fuzzers
# (seeds/<target>/, which tools/test hands each target with its corpus).
if(QV_FUZZ)
  add_executable(qv_frame_seeds ${CMAKE_CURRENT_LIST_DIR}/frame_seeds.cpp)
  target_link_libraries(qv_frame_seeds PRIVATE qv_test_support)
  foreach(pair "fuzz_ta_frame_file;lists" "fuzz_frame_raster;pictures")
    list(GET pair 0 target)
    list(GET pair 1 kind)
    if(TARGET ${target})
      add_dependencies(${target} qv_frame_seeds)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND qv_frame_seeds ${CMAKE_BINARY_DIR}/seeds/${target} ${kind}
        COMMENT "writing the seed frames of ${target}" VERBATIM)
    endif()
  endforeach()
endif()
