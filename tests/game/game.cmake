# Game adaptation: versions and addresses, aspect, patches, arcade
# settings, challenge texts and the offline per-field hook.
qv_test(game_tests LABEL game
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/versions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aspect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/patches_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/holds_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dural_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arcade_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/challenge_block.cpp
    ${CMAKE_CURRENT_LIST_DIR}/challenge_texts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/offline_hook_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/looks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cards_test.cpp
  LIBS qv_game qv_test_support)

# The folder for n2run --roms: naomi2.zip, vf4cart.zip and vf4tuned.zip
# with its disc image, written by a small generator at build time.
if(NOT QV_FUZZ AND NOT QV_SANITIZE)
  add_executable(make_game_fixture
    ${CMAKE_CURRENT_LIST_DIR}/make_game_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/board/romset/iso_image.cpp)
  target_link_libraries(make_game_fixture PRIVATE qv_test_support)
  qv_guest_program(TARGET make_game_fixture ARCH sh4 NAME game_fixture_boot
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/game_boot.s LINK_ADDR 0xA0000000)
  set(QV_GAME_ROMS ${CMAKE_BINARY_DIR}/tests/game/roms)
  add_custom_command(OUTPUT ${QV_GAME_ROMS}/vf4cart.zip ${QV_GAME_ROMS}/vf4tuned.zip ${QV_GAME_ROMS}/naomi2.zip
    COMMAND make_game_fixture ${QV_GAME_ROMS}
    DEPENDS make_game_fixture
    COMMENT "writing the synthetic game adaptation sets"
    VERBATIM)
  add_custom_target(qv_game_fixture ALL
    DEPENDS ${QV_GAME_ROMS}/vf4cart.zip ${QV_GAME_ROMS}/vf4tuned.zip ${QV_GAME_ROMS}/naomi2.zip)

  # The cartridge's aspect sites after 30 fields with the 16:9 shape.
  add_test(NAME game_n2run_aspect
    COMMAND n2run --roms ${QV_GAME_ROMS} --game vf4cart --fields 30 --option shape=16:9
            --peek32 0x8C020D84 --peek32 0x8C0693A8 --peek32 0x8C0619FC)
  set_tests_properties(game_n2run_aspect PROPERTIES LABELS "game;nosan"
    PASS_REGULAR_EXPRESSION "fields=30\npeek 0x8C020D84=0x3FE38E39\npeek 0x8C0693A8=0x3FE38E39\npeek 0x8C0619FC=0x3FE38E39\n")
  add_test(NAME game_n2run_aspect_4_3
    COMMAND n2run --roms ${QV_GAME_ROMS} --game vf4cart --fields 30 --option shape=4:3 --peek32 0x8C020D84)
  set_tests_properties(game_n2run_aspect_4_3 PROPERTIES LABELS "game;nosan"
    PASS_REGULAR_EXPRESSION "peek 0x8C020D84=0x3FAAAAAB\n")
  # The timer the game counts down is held, and the energy refilled 60
  # fields after it was last hit.
  add_test(NAME game_n2run_infinite
    COMMAND n2run --roms ${QV_GAME_ROMS} --game vf4tuned --fields 80 --option inf_time=1 --option inf_energy=1
            --option shape=21:9 --peek32 0x8C292558 --peek32 0x8C37BA40 --peek32 0x8C0B1530 --peek32 0x8C07F428)
  set_tests_properties(game_n2run_infinite PROPERTIES LABELS "game;nosan"
    PASS_REGULAR_EXPRESSION "fields=80\npeek 0x8C292558=0x0000003C\npeek 0x8C37BA40=0x000000C8\npeek 0x8C0B1530=0x4017B426\npeek 0x8C07F428=0xE9000000\n")
  add_test(NAME game_n2run_finite
    COMMAND n2run --roms ${QV_GAME_ROMS} --game vf4tuned --fields 80 --peek32 0x8C292558 --peek32 0x8C37BA40)
  set_tests_properties(game_n2run_finite PROPERTIES LABELS "game;nosan"
    PASS_REGULAR_EXPRESSION "peek 0x8C37BA40=0x00000096\n"
    FAIL_REGULAR_EXPRESSION "peek 0x8C292558=0x0000003C")
  add_test(NAME game_n2run_bad_option
    COMMAND sh -c "\"$0\" --roms \"$1\" --game vf4cart --option inf_energy=4 2>&1; echo rc=$?" $<TARGET_FILE:n2run> ${QV_GAME_ROMS})
  set_tests_properties(game_n2run_bad_option PROPERTIES LABELS "game;nosan"
    PASS_REGULAR_EXPRESSION "^n2run: inf_energy is a number from 0 to 3, not '4'\nrc=2\n$")
endif()

# The challenge texts' debug lines (VF4_CHLG_DBG is read once per process).
add_test(NAME game_challenge_debug_lines
  COMMAND sh -c "VF4_CHLG_DBG=1 \"$0\" --gtest_filter='ChallengeTexts.*' > /dev/null 2> \"$1\" && grep -q '^chlg: on, 224 pointers$' \"$1\" && grep -q '^chlg: width 238048 8/15 Success!$' \"$1\" && grep -q '^chlg: stray 99afc -> 238049$' \"$1\" && grep -q '^chlg: reset seen$' \"$1\" && grep -q '^chlg: fp ' \"$1\""
          $<TARGET_FILE:game_tests> ${CMAKE_CURRENT_BINARY_DIR}/game_challenge_debug.txt)
set_tests_properties(game_challenge_debug_lines PROPERTIES LABELS game)
