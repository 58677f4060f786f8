# n2run against bad inputs and failing disks: each case ends with a clear
# message and exit status 1, stays under 300 MB, and changes no file.
add_executable(make_claim_zip ${CMAKE_CURRENT_LIST_DIR}/make_claim_zip.cpp)
target_link_libraries(make_claim_zip PRIVATE qv_test_support)
set_target_properties(make_claim_zip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
add_test(NAME n2run_file_faults
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/file_faults.sh $<TARGET_FILE:n2run> $<TARGET_FILE:make_claim_zip>
          ${CMAKE_BINARY_DIR}/tests/bios ${CMAKE_SOURCE_DIR}/tests/data/chd)
set_tests_properties(n2run_file_faults PROPERTIES LABELS "n2run;nosan" TIMEOUT 300)
