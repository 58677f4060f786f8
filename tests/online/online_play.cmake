# Online play in the program: the status line, the Start scan, the Rooms 2
# seat rules, the overlay's pieces and choices and the main loop's glue.
qv_test(online_play_tests LABEL online_ui
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/play_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/play_overlay_test.cpp
  LIBS qv_online)

# The net set under build/tests/net-set/, beside the demo set: the G1-DMA
# boot BIOS in naomi2.zip and a vf4cart.zip whose cartridge image starts
# with the synthetic game ZZZ.
if(NOT QV_FUZZ)
  set(QV_NET_DIR ${CMAKE_BINARY_DIR}/tests/net-set)
  set(QV_NET_WORK ${CMAKE_BINARY_DIR}/tests/net-work)
  add_custom_command(OUTPUT ${QV_NET_WORK}/g1_boot_bios.bin ${QV_NET_WORK}/zzz_game.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_NET_WORK}
    COMMAND ${SH4_AS} --little -I ${QV_SH4_INCLUDE_DIR} -o ${QV_NET_WORK}/g1_boot_bios.o ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s
    COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${QV_NET_WORK}/g1_boot_bios.elf ${QV_NET_WORK}/g1_boot_bios.o
    COMMAND ${SH4_OBJCOPY} -O binary ${QV_NET_WORK}/g1_boot_bios.elf ${QV_NET_WORK}/g1_boot_bios.bin
    COMMAND ${SH4_AS} --little -I ${QV_SH4_INCLUDE_DIR} -o ${QV_NET_WORK}/zzz_game.o ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s
    COMMAND ${SH4_LD} -EL -Ttext=0x8C010000 -e 0 -o ${QV_NET_WORK}/zzz_game.elf ${QV_NET_WORK}/zzz_game.o
    COMMAND ${SH4_OBJCOPY} -O binary ${QV_NET_WORK}/zzz_game.elf ${QV_NET_WORK}/zzz_game.bin
    DEPENDS ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s
      ${QV_SH4_INCLUDES}
    COMMENT "assembling the net set's BIOS and game"
    VERBATIM)
  add_executable(make_net_set ${CMAKE_CURRENT_LIST_DIR}/make_net_set.cpp)
  target_link_libraries(make_net_set PRIVATE qv_test_support)
  add_custom_command(OUTPUT ${QV_NET_DIR}/vf4cart.zip ${QV_NET_DIR}/naomi2.zip
    COMMAND make_net_set ${QV_NET_DIR} ${QV_NET_WORK}/g1_boot_bios.bin ${QV_NET_WORK}/zzz_game.bin
    DEPENDS make_net_set ${QV_NET_WORK}/g1_boot_bios.bin ${QV_NET_WORK}/zzz_game.bin
    COMMENT "writing the net set"
    VERBATIM)
  add_custom_target(qv_net_set ALL DEPENDS ${QV_NET_DIR}/vf4cart.zip ${QV_NET_DIR}/naomi2.zip)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS qv_net_set)

  qv_test(online_net_set_tests LABEL online_ui
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_set_test.cpp
    LIBS qv_board qv_test_support)
  if(TARGET online_net_set_tests)
    add_dependencies(online_net_set_tests qv_net_set)
    target_compile_definitions(online_net_set_tests PRIVATE QV_NET_SET="${QV_NET_DIR}"
      QV_ZZZ_GAME="${QV_NET_WORK}/zzz_game.bin")
  endif()

  # Two programs play a match by address over loopback.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME online_e2e_address
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/programs.py address
              --program ${CMAKE_BINARY_DIR}/quorvane --set ${QV_NET_DIR} --work ${CMAKE_BINARY_DIR}/tests/online-e2e)
    set_tests_properties(online_e2e_address PROPERTIES LABELS "online_e2e;nosan" TIMEOUT 300 PROCESSORS 2 COST 65)
    # The quit with a worker still running: every save, then the process ends itself.
    add_test(NAME online_e2e_quit
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/programs.py late
              --program ${CMAKE_BINARY_DIR}/quorvane --set ${QV_NET_DIR} --work ${CMAKE_BINARY_DIR}/tests/online-quit)
    set_tests_properties(online_e2e_quit PROPERTIES LABELS "online_e2e;nosan" TIMEOUT 150)
  endif()
endif()

# The glue's end of a match on the front end's game thread and a small board.
qv_test(online_glue_tests LABEL online_ui RESOURCE_LOCK net_board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/play_glue_test.cpp
  LIBS qv_app)
if(TARGET online_glue_tests)
  qv_guest_program(TARGET online_glue_tests ARCH sh4 NAME net_g1_boot_bios
    SOURCE ${CMAKE_SOURCE_DIR}/tests/board/media/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET online_glue_tests ARCH sh4 NAME zzz_game
    SOURCE ${CMAKE_SOURCE_DIR}/tests/net/vf4/zzz_game.s LINK_ADDR 0x8C010000)
endif()
