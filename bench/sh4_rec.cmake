# Recompiler speed: the interpreter benchmark's loops and cross-compiled C
# kernels, interpreted and recompiled in one run, plus the code size and the
# build times of a 25,000- and a 100,000-instruction program.
find_program(QV_SH4_GCC sh4-linux-gnu-gcc-12)
find_program(QV_SH4_NM sh4-linux-gnu-nm)

# qv_sh4_kernels(TARGET): adds the cross-compiled kernels program
# (qv_prog_sh4_kernels) and its seed list (qv_sh4_kernel_seeds) to TARGET.
function(qv_sh4_kernels target)
  if(NOT QV_SH4_GCC OR NOT QV_SH4_NM OR NOT TARGET ${target})
    message(WARNING "sh4 kernels left out of ${target}")
    return()
  endif()
  set(src ${CMAKE_SOURCE_DIR}/bench/sh4_rec)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/sh4_kernels_${target})
  add_custom_command(OUTPUT ${dir}/sh4_kernels.cpp ${dir}/sh4_kernel_seeds.cpp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${QV_SH4_GCC} -m4 -ml -O2 -ffreestanding -fno-pic -ffp-contract=off -fno-builtin
            -nostdlib -static -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
            -T ${src}/guest.ld ${src}/crt0.s ${src}/guest.c -lgcc -o ${dir}/kernels.elf
    COMMAND ${SH4_OBJCOPY} -O binary -j .text ${dir}/kernels.elf ${dir}/kernels.bin
    COMMAND ${CMAKE_COMMAND} -DIN=${dir}/kernels.bin -DOUT=${dir}/sh4_kernels.cpp -DNAME=sh4_kernels
            -DLINK_ADDR=0x0C000000 -P ${QV_EMBED_SCRIPT}
    COMMAND ${CMAKE_COMMAND} -DNM=${QV_SH4_NM} -DELF=${dir}/kernels.elf -DOUT=${dir}/sh4_kernel_seeds.cpp
            -P ${src}/kernel_seeds.script
    DEPENDS ${src}/guest.ld ${src}/crt0.s ${src}/guest.c ${src}/kernels.h ${src}/kernel_seeds.script
            ${QV_EMBED_SCRIPT}
    COMMENT "cross-compiling the SH-4 kernels for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${dir}/sh4_kernels.cpp ${dir}/sh4_kernel_seeds.cpp)
endfunction()

qv_bench(sh4_rec SOURCES ${CMAKE_CURRENT_LIST_DIR}/sh4_rec.cpp LIBS qv_rec qv_cpu)
foreach(loop alu_loop ram_loop fpu_loop branch_loop)
  qv_guest_program(TARGET sh4_rec ARCH sh4 NAME rec_bench_${loop}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/sh4_interp/${loop}.s LINK_ADDR 0x0C000000)
endforeach()
qv_sh4_kernels(sh4_rec)
