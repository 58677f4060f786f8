# ROM sets, zip reader, BIOS images, CHD reader and the GD-ROM game file.
qv_test(romset_tests LABEL romset
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/game_sets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zip_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bios_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chd_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gdrom_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/iso_image.cpp
  LIBS qv_board qv_test_support)

# n2run's identify, gdrom-game, chd-info and chd-dump on the CHD fixtures in tests/data/chd.
add_test(NAME romset_n2run
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/n2run_check.sh $<TARGET_FILE:n2run> ${CMAKE_SOURCE_DIR}/tests/data/chd)
set_tests_properties(romset_n2run PROPERTIES LABELS "romset;nosan")
