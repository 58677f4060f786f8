# The program's memory with the game alone, with Customize open and a
# swatch job running, and a minute after the menu closes, on the preview's
# stand-in set.
if(NOT QV_FUZZ)
  qv_bench(program_memory SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_memory.cpp LIBS qv_app)
  if(TARGET program_memory)
    target_compile_definitions(program_memory PRIVATE QV_PREVIEW_ROMS="${CMAKE_BINARY_DIR}/tests/preview/roms"
      QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(program_memory qv_preview_fixture)
  endif()
endif()
