# The preview board's pure parts: RAM grafts and diffs, the camera and the
# picture queue.
qv_test(preview_tests LABEL preview
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/preview_ram_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_camera_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_pictures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_protocol_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_start_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preview_hooks_test.cpp
  LIBS qv_preview)
# The hooks read once per process, each set for a run of their own.
foreach(hook "SPIN=1.5" "NOHIDE=1" "DUMP=${CMAKE_BINARY_DIR}/tests/preview/dump")
  string(REGEX REPLACE "=.*" "" hook_name ${hook})
  add_test(NAME preview_hook_${hook_name}
    COMMAND preview_tests --gtest_filter=PreviewHooks.SpinHideAndDump)
  set_tests_properties(preview_hook_${hook_name} PROPERTIES LABELS preview ENVIRONMENT "VF4PREVIEW_${hook}"
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test")
endforeach()
# With a stack limit of about a terabyte no thread gets its stack, so the
# preview's thread cannot start.
add_test(NAME preview_thread_start_fails
  COMMAND sh -c "ulimit -s 1000000000 && exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=PreviewStart.DISABLED_AThreadThatCannotStartLeavesNoPreview"
          $<TARGET_FILE:preview_tests>)
set_tests_properties(preview_thread_start_fails PROPERTIES LABELS "preview;nosan" PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test")

# The preview's thread protocol under ThreadSanitizer (not in the
# address-sanitizer build, which cannot be mixed with it).
if(NOT QV_SANITIZE AND NOT QV_FUZZ)
  file(GLOB QV_PREVIEW_SOURCES ${CMAKE_SOURCE_DIR}/ui/preview/preview*.cpp)
  # The real board and the front end's starter stay out: the protocol runs
  # on the scripted machine alone.
  list(FILTER QV_PREVIEW_SOURCES EXCLUDE REGEX "preview_(board|start)[^/]*\\.cpp$")
  qv_test(preview_tsan_tests LABEL preview
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_protocol_test.cpp ${QV_PREVIEW_SOURCES}
            ${CMAKE_SOURCE_DIR}/ui/profile/looks_store.cpp ${CMAKE_SOURCE_DIR}/plat/memory.cpp
    LIBS qv_game)
  if(TARGET preview_tsan_tests)
    target_compile_options(preview_tsan_tests PRIVATE -fsanitize=thread)
    target_link_options(preview_tsan_tests PRIVATE -fsanitize=thread)
  endif()
endif()

# The stand-in set for the preview on a real hidden board: written at build
# time into build/tests/preview/roms, never installed.
if(NOT QV_FUZZ)
  add_executable(make_preview_fixture ${CMAKE_CURRENT_LIST_DIR}/make_preview_fixture.cpp)
  target_link_libraries(make_preview_fixture PRIVATE qv_test_support)
  qv_guest_program(TARGET make_preview_fixture ARCH sh4 NAME preview_standin
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/preview_standin.s LINK_ADDR 0xA0000000)
  set(QV_PREVIEW_ROMS ${CMAKE_BINARY_DIR}/tests/preview/roms)
  add_custom_command(OUTPUT ${QV_PREVIEW_ROMS}/naomi2.zip ${QV_PREVIEW_ROMS}/vf4evoct.zip
    COMMAND make_preview_fixture ${QV_PREVIEW_ROMS}
    DEPENDS make_preview_fixture
    COMMENT "writing the preview's stand-in set"
    VERBATIM)
  add_custom_target(qv_preview_fixture ALL DEPENDS ${QV_PREVIEW_ROMS}/naomi2.zip ${QV_PREVIEW_ROMS}/vf4evoct.zip)
  # n2run preview on the stand-in: the ready picture and a few shown ones.
  add_test(NAME preview_n2run_pictures
    COMMAND n2run preview --roms ${QV_PREVIEW_ROMS} --game vf4evoct --fighter 3 --look 0000000005 --fields 3
            --pictures ${CMAKE_BINARY_DIR}/tests/preview/n2run)
  set_tests_properties(preview_n2run_pictures PROPERTIES LABELS "preview;nosan" RESOURCE_LOCK preview_board
    PASS_REGULAR_EXPRESSION "pictures=4\n")
  # The program on the stand-in under a virtual X display: Escape, the
  # preview to its fight, Quit through the menu.
  find_program(QV_XVFB_RUN xvfb-run)
  if(QV_XVFB_RUN AND NOT QV_SANITIZE)
    add_test(NAME preview_program_e2e
      COMMAND ${QV_XVFB_RUN} -a sh ${CMAKE_CURRENT_LIST_DIR}/preview_e2e.sh $<TARGET_FILE:quorvane> ${QV_PREVIEW_ROMS}
              ${CMAKE_BINARY_DIR}/tests/preview/e2e)
    set_tests_properties(preview_program_e2e PROPERTIES LABELS "preview;nosan" RESOURCE_LOCK preview_board
      PASS_REGULAR_EXPRESSION "preview_e2e: ok" TIMEOUT 300 COST 6)
  endif()
endif()

# The preview on a real hidden board: the poke reaching snapshots, and the
# stand-in set through the three ways and the colour shortcut.
if(NOT QV_FUZZ)
  qv_test(preview_board_tests LABEL preview RESOURCE_LOCK preview_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/preview_board_test.cpp
            ${CMAKE_SOURCE_DIR}/tests/render/gpu/driver_suppressions.cpp
    LIBS qv_preview qv_test_support)
  if(TARGET preview_board_tests)
    add_dependencies(preview_board_tests qv_preview_fixture)
    if(QV_SANITIZE)
      target_compile_definitions(preview_board_tests PRIVATE QV_SANITIZED_RUN=1)
    endif()
  endif()
endif()

# The swatch worker's port over a real preview thread and a scripted board.
qv_test(swatch_port_tests LABEL swatches
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatch_port_test.cpp
  LIBS qv_preview)
# With a stack limit of about a terabyte no thread gets its stack: the
# port's preview cannot start, and says so.
if(TARGET swatch_port_tests)
  add_test(NAME swatch_port_thread_start_fails
    COMMAND sh -c "ulimit -s 1000000000 && exec \"$0\" --gtest_also_run_disabled_tests --gtest_filter=SwatchPort.DISABLED_AThreadThatCannotStartIsAFailedPreview"
            $<TARGET_FILE:swatch_port_tests>)
  set_tests_properties(swatch_port_thread_start_fails PROPERTIES LABELS "swatches;nosan"
    PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test")
endif()

# n2run swatches on the preview's stand-in set: one set job on a real
# hidden board, the file written (minutes: each hair and eye render drives
# the stand-in through its loading).
if(TARGET qv_preview_fixture)
  add_test(NAME swatches_n2run_standin
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/swatches_e2e.sh $<TARGET_FILE:n2run> ${QV_PREVIEW_ROMS}
            ${CMAKE_BINARY_DIR}/tests/swatches/n2run)
  set_tests_properties(swatches_n2run_standin PROPERTIES LABELS "swatches;nosan" RESOURCE_LOCK preview_board
    PASS_REGULAR_EXPRESSION "swatches_e2e: ok" TIMEOUT 900 COST 10)
endif()
