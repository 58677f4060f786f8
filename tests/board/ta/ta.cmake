# The tile-accelerator unit stands alone (it holds only pointers and hooks),
# so its tests build its own sources and the scheduler rather than the whole
# board.
set(QV_TA_UNIT_SOURCES
  ${CMAKE_SOURCE_DIR}/board/ta/ta.cpp
  ${CMAKE_SOURCE_DIR}/board/ta/ta_fifo.cpp
  ${CMAKE_SOURCE_DIR}/board/ta/ta_parse.cpp
  ${CMAKE_SOURCE_DIR}/board/ta/ta_frame_file.cpp
  ${CMAKE_SOURCE_DIR}/cpu/scheduler.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp)
qv_test(ta_tests LABEL ta
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ta_capture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_fifo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_frame_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_alloc_test.cpp
    ${QV_TA_UNIT_SOURCES}
  LIBS qv_base)
target_include_directories(ta_tests PRIVATE ${CMAKE_SOURCE_DIR})
find_package(PkgConfig REQUIRED)
pkg_check_modules(QV_TA_ZSTD REQUIRED IMPORTED_TARGET libzstd)
target_link_libraries(ta_tests PRIVATE PkgConfig::QV_TA_ZSTD)

# The unit inside the board: bus routing, interrupts, and a BIOS that
# renders through the store queues.
qv_test(ta_board_tests LABEL ta
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ta_board_test.cpp
  LIBS qv_board qv_test_support)
qv_guest_program(TARGET ta_board_tests ARCH sh4 NAME ta_render_bios
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/ta_render_bios.s LINK_ADDR 0xA0000000)

# The same BIOS as a file for n2run --bios-image.
set(QV_TA_BIOS ${CMAKE_BINARY_DIR}/tests/bios/ta_render.bin)
add_custom_command(OUTPUT ${QV_TA_BIOS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/bios
  COMMAND ${SH4_AS} --little -I ${QV_SH4_INCLUDE_DIR} -o ${CMAKE_BINARY_DIR}/tests/bios/ta_render.o
          ${CMAKE_CURRENT_LIST_DIR}/ta_render_bios.s
  COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${CMAKE_BINARY_DIR}/tests/bios/ta_render.elf ${CMAKE_BINARY_DIR}/tests/bios/ta_render.o
  COMMAND ${SH4_OBJCOPY} -O binary ${CMAKE_BINARY_DIR}/tests/bios/ta_render.elf ${QV_TA_BIOS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/ta_render_bios.s ${QV_SH4_INCLUDES}
  COMMENT "assembling synthetic BIOS ta_render"
  VERBATIM)
add_custom_target(qv_ta_bios_image ALL DEPENDS ${QV_TA_BIOS})

# n2run --dump-frames: one file per render, FIFO sizes as sent.
add_test(NAME ta_n2run_dump_frames
  COMMAND ${CMAKE_COMMAND} -DN2RUN=$<TARGET_FILE:n2run> -DBIOS=${QV_TA_BIOS}
          -DDIR=${CMAKE_BINARY_DIR}/tests/ta_n2run_frames -DFIELDS=10
          -P ${CMAKE_CURRENT_LIST_DIR}/ta_dump_check.cmake-script)
set_tests_properties(ta_n2run_dump_frames PROPERTIES LABELS "ta;nosan")
