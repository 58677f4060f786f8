# Synthetic boot ROMs for board tests, benchmarks and n2run, assembled at
# build time into ${CMAKE_BINARY_DIR}/tests/bios/<name>.bin (linked at the
# reset vector, 0xA0000000). Tests embed the same sources with
# qv_guest_program(... LINK_ADDR 0xA0000000).
set(QV_BIOS_DIR ${CMAKE_BINARY_DIR}/tests/bios)
set(QV_BIOS_IMAGES)
foreach(name field_counter maple_jvs)
  set(src ${CMAKE_CURRENT_LIST_DIR}/${name}.s)
  set(bin ${QV_BIOS_DIR}/${name}.bin)
  add_custom_command(OUTPUT ${bin}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BIOS_DIR}
    COMMAND ${SH4_AS} --little -I ${QV_SH4_INCLUDE_DIR} -o ${QV_BIOS_DIR}/${name}.o ${src}
    COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${QV_BIOS_DIR}/${name}.elf ${QV_BIOS_DIR}/${name}.o
    COMMAND ${SH4_OBJCOPY} -O binary ${QV_BIOS_DIR}/${name}.elf ${bin}
    DEPENDS ${src} ${QV_SH4_INCLUDES}
    COMMENT "assembling synthetic BIOS ${name}"
    VERBATIM)
  list(APPEND QV_BIOS_IMAGES ${bin})
endforeach()
add_custom_target(qv_bios_images ALL DEPENDS ${QV_BIOS_IMAGES})
