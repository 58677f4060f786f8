# The swatches: the texture comparison and one job's passes on a fake
# preview, the worker on a fake clock, and swatches.txt.
qv_test(swatch_tests LABEL swatches
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatch_compare_test.cpp ${CMAKE_CURRENT_LIST_DIR}/swatch_passes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/swatch_worker_test.cpp ${CMAKE_CURRENT_LIST_DIR}/swatches_file_test.cpp
  LIBS qv_swatches)

# The worker, the page's calls and the stores into the game's tables
# under ThreadSanitizer (not in the address-sanitizer build); the tables'
# own file is built in too, so both sides of them are watched.
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  file(GLOB QV_SWATCH_SOURCES ${CMAKE_SOURCE_DIR}/ui/cards/swatch*.cpp)
  qv_test(swatch_tsan_tests LABEL swatches
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatch_worker_test.cpp ${QV_SWATCH_SOURCES}
            ${CMAKE_SOURCE_DIR}/game/looks.cpp
    LIBS qv_game qv_base)
  if(TARGET swatch_tsan_tests)
    target_compile_options(swatch_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(swatch_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()
