# The renderer's scene builder, and the frame files it reads.
qv_fuzz(fuzz_scene_builder SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_builder_fuzz.cpp LIBS qv_render)
qv_fuzz(fuzz_ta_frame_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/ta_frame_file_fuzz.cpp LIBS qv_board)
