qv_test(board_tests LABEL board
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/system/memory_map_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/fetch_blocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/board_construct_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reset_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wiring_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/system/video_timing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/field_test.cpp
  LIBS qv_board)
qv_guest_program(TARGET board_tests ARCH sh4 NAME field_counter_bios
  SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/field_counter.s LINK_ADDR 0xA0000000)

# The headless runner on the synthetic BIOS (not in the sanitizer build,
# which builds only the test executables).
add_test(NAME board_n2run_fields
  COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/tests/bios/field_counter.bin
          --fields 120 --print-timing --peek32 0x8C000000)
set_tests_properties(board_n2run_fields PROPERTIES LABELS "board;nosan"
  PASS_REGULAR_EXPRESSION "fields=120\nvblank_in=120\nscheduler_time=401159360\npeek 0x8C000000=0x00000078\n")
# CPU time over the fields after the first K: the line follows fields=, and
# a K that leaves no field to time is refused.
add_test(NAME board_n2run_cpu_from
  COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/tests/bios/field_counter.bin --fields 10 --cpu-from 5)
set_tests_properties(board_n2run_cpu_from PROPERTIES LABELS "board;nosan"
  PASS_REGULAR_EXPRESSION "^fields=10\ncpu_ms_per_field=[0-9]+\\.[0-9]+\n$")
add_test(NAME board_n2run_cpu_from_all
  COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/tests/bios/field_counter.bin --fields 10 --cpu-from 10)
set_tests_properties(board_n2run_cpu_from_all PROPERTIES LABELS "board;nosan"
  PASS_REGULAR_EXPRESSION "n2run: --cpu-from K needs more than K fields")
add_test(NAME board_n2run_missing_bios COMMAND n2run --bios-image ${CMAKE_BINARY_DIR}/no-such-bios.bin)
set_tests_properties(board_n2run_missing_bios PROPERTIES LABELS "board;nosan" WILL_FAIL TRUE)
