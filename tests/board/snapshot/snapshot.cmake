# Board snapshots on the synthetic BIOS images of the build (read from
# ${CMAKE_BINARY_DIR}/tests/bios at run time).
qv_test(snapshot_tests LABEL snapshot
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
  LIBS qv_board)
if(TARGET snapshot_tests)
  target_include_directories(snapshot_tests PRIVATE ${CMAKE_SOURCE_DIR})
  add_dependencies(snapshot_tests qv_bios_images qv_sound_bios qv_ta_bios_image)
endif()

# n2run --save / --load (not in the sanitizer build, which builds only the
# test executables).
foreach(bios field_counter aica_sound)
  add_test(NAME snapshot_n2run_${bios}
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/n2run_roundtrip.sh $<TARGET_FILE:n2run>
            ${CMAKE_BINARY_DIR}/tests/bios/${bios}.bin ${CMAKE_BINARY_DIR}/tests/snapshot_n2run_${bios})
  set_tests_properties(snapshot_n2run_${bios} PROPERTIES LABELS "snapshot;nosan")
endforeach()
