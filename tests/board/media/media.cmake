# Media board: cartridge loading, registers, serial EEPROMs, G1 DMA and the
# DIMM board.
qv_test(media_tests LABEL media
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/x76f100_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_registers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/g1_dma_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dimm_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_loading_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/media_boot_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/main_program_test.cpp
  LIBS qv_board qv_test_support)
qv_test(media_dimm_log_tests LABEL media
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dimm_log_test.cpp
  LIBS qv_board)
qv_guest_program(TARGET media_tests ARCH sh4 NAME g1_boot_bios
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/g1_boot_bios.s LINK_ADDR 0xA0000000)
qv_guest_program(TARGET media_tests ARCH sh4 NAME g1_boot_game
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/g1_boot_game.s LINK_ADDR 0x8C010000)

# The fixture folder for n2run --roms: a synthetic naomi2.zip and vf4cart.zip
# written by a small generator at build time (no ROM data is committed).
if(NOT QV_FUZZ AND NOT QV_SANITIZE)
  add_executable(make_media_fixture ${CMAKE_CURRENT_LIST_DIR}/make_media_fixture.cpp)
  target_link_libraries(make_media_fixture PRIVATE qv_test_support)
  qv_guest_program(TARGET make_media_fixture ARCH sh4 NAME fixture_boot_bios
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/g1_boot_bios.s LINK_ADDR 0xA0000000)
  qv_guest_program(TARGET make_media_fixture ARCH sh4 NAME fixture_boot_game
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/g1_boot_game.s LINK_ADDR 0x8C010000)
  set(QV_MEDIA_ROMS ${CMAKE_BINARY_DIR}/tests/media/roms)
  set(QV_MEDIA_BROKEN ${CMAKE_BINARY_DIR}/tests/media/roms-broken)
  add_custom_command(OUTPUT ${QV_MEDIA_ROMS}/vf4cart.zip ${QV_MEDIA_ROMS}/naomi2.zip ${QV_MEDIA_BROKEN}/vf4cart.zip
    COMMAND make_media_fixture ${QV_MEDIA_ROMS} ${QV_MEDIA_BROKEN}
    DEPENDS make_media_fixture
    COMMENT "writing the synthetic media fixture sets"
    VERBATIM)
  add_custom_target(qv_media_fixture ALL
    DEPENDS ${QV_MEDIA_ROMS}/vf4cart.zip ${QV_MEDIA_ROMS}/naomi2.zip ${QV_MEDIA_BROKEN}/vf4cart.zip)

  # The BIOS G1-DMAs the cartridge's first 64 KiB into RAM and jumps there;
  # the game writes its signature and the first word of the first bank.
  add_test(NAME media_n2run_vf4cart
    COMMAND n2run --roms ${QV_MEDIA_ROMS} --game vf4cart --fields 5 --peek32 0x8C000100 --peek32 0x8C000104)
  set_tests_properties(media_n2run_vf4cart PROPERTIES LABELS "media;nosan"
    PASS_REGULAR_EXPRESSION "peek 0x8C000100=0x5AFE600D\npeek 0x8C000104=0x0000C0DE\n")
  # Sets that are not usable: the loader's message and a non-zero exit.
  add_test(NAME media_n2run_missing_set
    COMMAND sh -c "\"$0\" --roms \"$1\" --game vf4evoct --fields 1 2>&1; echo rc=$?" $<TARGET_FILE:n2run> ${QV_MEDIA_ROMS})
  set_tests_properties(media_n2run_missing_set PROPERTIES LABELS "media;nosan"
    PASS_REGULAR_EXPRESSION "^n2run: the game's zip vf4evoct.zip was not found\nrc=1\n$")
  add_test(NAME media_n2run_broken_set
    COMMAND sh -c "\"$0\" --roms \"$1\" --game vf4cart --fields 1 2>&1; echo rc=$?" $<TARGET_FILE:n2run> ${QV_MEDIA_BROKEN})
  set_tests_properties(media_n2run_broken_set PROPERTIES LABELS "media;nosan"
    PASS_REGULAR_EXPRESSION "^n2run: mpr-23912.ic17s has the wrong size: [0-9]+ bytes, expected 8388608\nrc=1\n$")
endif()
