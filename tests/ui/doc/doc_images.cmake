# The document layer's pictures: PNG and BMP files, sprite sheets and img
# elements drawn into the picture.
qv_test(doc_image_tests LABEL menu
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/doc_images_test.cpp
  LIBS qv_ui qv_plat)
