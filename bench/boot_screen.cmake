# The time to the game's first picture on the boot-screen set, with the PC
# play style (the boot unshown) and with Arcade.
if(NOT QV_FUZZ)
  qv_bench(boot_screen SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_screen.cpp LIBS qv_app)
  if(TARGET boot_screen)
    target_compile_definitions(boot_screen PRIVATE QV_BOOT_SET="${CMAKE_BINARY_DIR}/tests/boot-set/vf4cart.zip"
      QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(boot_screen qv_boot_set)
  endif()
endif()
