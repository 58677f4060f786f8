# Texture decoding and the texture cache, on synthetic texture memory.
qv_test(render_texture_tests LABEL render
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/texture_decode_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/texture_cache_test.cpp
  LIBS qv_render qv_test_support)
