find_program(QV_SH4_GCC sh4-linux-gnu-gcc-12)
find_program(QV_SH4_NM sh4-linux-gnu-nm)
# Whole-board speed: build/bench/field runs a game-shaped program, the TA,
# 32 voices with an effect program and the ARM driver for 600 fields,
# interpreted and recompiled, and prints ms_per_field_interp=X,
# ms_per_field_rec=Y and each device's share.
qv_bench(field SOURCES ${CMAKE_CURRENT_LIST_DIR}/field.cpp LIBS qv_board qv_rec qv_cpu qv_sound)
if(TARGET field AND QV_SH4_GCC AND QV_SH4_NM)
  set(src ${CMAKE_SOURCE_DIR}/bench/field)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/field_guest)
  add_custom_command(OUTPUT ${dir}/field_guest.cpp ${dir}/field_guest_seeds.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QV_SH4_GCC} -m4 -ml -O2 -ffreestanding -fno-pic -ffp-contract=off -fno-builtin
            -nostdlib -static -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
            -T ${CMAKE_SOURCE_DIR}/bench/sh4_rec/guest.ld ${src}/crt0.s ${src}/guest.c -lgcc -o ${dir}/guest.elf
    COMMAND ${SH4_OBJCOPY} -O binary -j .text ${dir}/guest.elf ${dir}/guest.bin
    COMMAND ${CMAKE_COMMAND} -DIN=${dir}/guest.bin -DOUT=${dir}/field_guest.cpp -DNAME=field_guest
            -DLINK_ADDR=0x0C000000 -P ${QV_EMBED_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -DNM=${QV_SH4_NM} -DELF=${dir}/guest.elf -DOUT=${dir}/field_guest_seeds.cpp
            -DNAME=field_guest -P ${CMAKE_SOURCE_DIR}/bench/sh4_rec/kernel_seeds.script
    DEPENDS ${src}/crt0.s ${src}/guest.c ${CMAKE_SOURCE_DIR}/bench/sh4_rec/guest.ld
            ${CMAKE_SOURCE_DIR}/bench/sh4_rec/kernels.h ${CMAKE_SOURCE_DIR}/bench/sh4_rec/kernel_seeds.script
            ${QV_EMBED_SCRIPT}
    COMMENT "cross-compiling the whole-board benchmark's program"
    VERBATIM)
  target_sources(field PRIVATE ${dir}/field_guest.cpp ${dir}/field_guest_seeds.cpp)
  qv_guest_program(TARGET field ARCH arm NAME field_aica_driver
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/aica_driver.s LINK_ADDR 0)
endif()
if(TARGET field)
  # The workload itself (not its speed): renders every field, keeps its
  # voices, and ends compiled in the interpreter's state.
  add_test(NAME field_workload COMMAND field check)
  set_tests_properties(field_workload PROPERTIES LABELS board)
endif()
