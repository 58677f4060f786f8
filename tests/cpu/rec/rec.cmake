# Recompiler tests: discovery, pacing, write notices, kept builds, and runs
# of synthetic programs interpreted and compiled side by side on the board.
qv_test(rec_tests LABEL rec
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/discover_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rec_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/runtime_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/codegen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/diff_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/idle_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/straight_runs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rec_lists_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transfer_test.cpp
  LIBS qv_rec qv_board qv_test_support)
foreach(p rec_demo rec_swap rec_smc rec_tmu)
  qv_guest_program(TARGET rec_tests ARCH sh4 NAME ${p}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/programs/${p}.s LINK_ADDR 0x0C000000)
endforeach()

# The demo program behind a boot ROM, for n2run --bios-image.
set(QV_REC_BIOS ${CMAKE_BINARY_DIR}/tests/bios/rec_demo.bin)
add_custom_command(OUTPUT ${QV_REC_BIOS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests/bios
  COMMAND ${SH4_AS} --little -I ${CMAKE_CURRENT_LIST_DIR}/programs
          -o ${CMAKE_BINARY_DIR}/tests/bios/rec_demo.o ${CMAKE_CURRENT_LIST_DIR}/programs/rec_demo_bios.s
  COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${CMAKE_BINARY_DIR}/tests/bios/rec_demo.elf
          ${CMAKE_BINARY_DIR}/tests/bios/rec_demo.o
  COMMAND ${SH4_OBJCOPY} -O binary ${CMAKE_BINARY_DIR}/tests/bios/rec_demo.elf ${QV_REC_BIOS}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/programs/rec_demo_bios.s ${CMAKE_CURRENT_LIST_DIR}/programs/rec_demo.s
  COMMENT "assembling synthetic BIOS rec_demo"
  VERBATIM)
add_custom_target(qv_rec_bios_image ALL DEPENDS ${QV_REC_BIOS})

# A cross-compiled C program that calls through function pointers (the
# kernels' entry code and layout), for the recorded seed lists.
find_program(QV_SH4_GCC sh4-linux-gnu-gcc-12)
if(QV_SH4_GCC)
  set(calls_dir ${CMAKE_CURRENT_BINARY_DIR}/rec_calls)
  set(calls_src ${CMAKE_SOURCE_DIR}/bench/sh4_rec)
  add_custom_command(OUTPUT ${calls_dir}/rec_calls.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${calls_dir}
    COMMAND ${QV_SH4_GCC} -m4 -ml -O2 -ffreestanding -fno-pic -ffp-contract=off -fno-builtin
            -nostdlib -static -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
            -T ${calls_src}/guest.ld ${calls_src}/crt0.s ${CMAKE_CURRENT_LIST_DIR}/programs/rec_calls.c -lgcc
            -o ${calls_dir}/rec_calls.elf
    COMMAND ${SH4_OBJCOPY} -O binary -j .text ${calls_dir}/rec_calls.elf ${calls_dir}/rec_calls.bin
    COMMAND ${CMAKE_COMMAND} -DIN=${calls_dir}/rec_calls.bin -DOUT=${calls_dir}/rec_calls.cpp -DNAME=rec_calls
            -DLINK_ADDR=0x0C000000 -P ${QV_EMBED_SCRIPT}
    DEPENDS ${calls_src}/guest.ld ${calls_src}/crt0.s ${CMAKE_CURRENT_LIST_DIR}/programs/rec_calls.c
            ${QV_EMBED_SCRIPT}
    COMMENT "cross-compiling the SH-4 program rec_calls"
    VERBATIM)
  target_sources(rec_tests PRIVATE ${calls_dir}/rec_calls.cpp ${CMAKE_CURRENT_LIST_DIR}/lists_test.cpp)
  target_compile_definitions(rec_tests PRIVATE QV_HAVE_REC_CALLS)
endif()
