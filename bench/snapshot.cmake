# Board snapshot speed: full and incremental saves, trusted and compared loads.
qv_bench(snapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp LIBS qv_board)
if(TARGET snapshot)
  target_include_directories(snapshot PRIVATE ${CMAKE_SOURCE_DIR})
  qv_guest_program(TARGET snapshot ARCH sh4 NAME snapshot_bench_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/support/bios/field_counter.s LINK_ADDR 0xA0000000)
endif()
