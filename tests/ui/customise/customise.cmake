# Customisation: the looks store and file, the unlocks file, ranks and awards.
qv_test(customise_tests LABEL looks
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/looks_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/looks_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unlocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unlocks_file_test.cpp
  LIBS qv_customise)

# The preview board's pure parts: RAM grafts and diffs, the camera and the
# picture queue.
qv_test(preview_tests LABEL preview
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/preview_ram_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_camera_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_pictures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_protocol_test.cpp
  LIBS qv_customise)

# The preview's thread protocol under ThreadSanitizer (not in the
# address-sanitizer build, which cannot be mixed with it).
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  file(GLOB QV_PREVIEW_SOURCES ${CMAKE_SOURCE_DIR}/ui/customise/preview*.cpp)
  qv_test(preview_tsan_tests LABEL preview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_protocol_test.cpp ${QV_PREVIEW_SOURCES}
            ${CMAKE_SOURCE_DIR}/ui/customise/looks_store.cpp
    LIBS qv_game)
  if(TARGET preview_tsan_tests)
    target_compile_options(preview_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(preview_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()
