# The customise preview on the stand-in set (tests/ui/preview): its ways
# to the fight, a shown field, the RAM diff and graft, a picture through the
# sink and the memory it holds.
if(NOT QV_FUZZ)
  qv_bench(preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview.cpp ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp
    LIBS qv_preview)
  if(TARGET preview)
    target_compile_definitions(preview PRIVATE QV_PREVIEW_ROMS="${CMAKE_BINARY_DIR}/tests/preview/roms")
    add_dependencies(preview qv_preview_fixture)
  endif()
endif()
