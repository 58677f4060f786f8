# The customise host's rules without a window.
qv_test(customise_host_tests LABEL customise
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host_test.cpp ${CMAKE_CURRENT_LIST_DIR}/host_picture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host_fill_test.cpp
  LIBS qv_customise qv_board)

# The swatch worker's port over a real preview thread and a scripted board.
qv_test(swatch_port_tests LABEL swatches
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swatch_port_test.cpp
  LIBS qv_customise)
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
    PASS_REGULAR_EXPRESSION "swatches_e2e: ok" TIMEOUT 900)
endif()
