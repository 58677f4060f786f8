# Fuzzers of the ROM-set readers: zip members, CHD images and GD-ROM discs.
qv_fuzz(romset_zip_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_zip_fuzz.cpp LIBS qv_board)
qv_fuzz(romset_chd_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_chd_fuzz.cpp LIBS qv_board)
qv_fuzz(romset_codec_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_codec_fuzz.cpp LIBS qv_board)
# The game file of a GD-ROM set: its zip's PIC and the disc beside it.
qv_fuzz(romset_gdrom_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_gdrom_fuzz.cpp LIBS qv_board qv_test_support)
foreach(t romset_zip_fuzz romset_chd_fuzz romset_gdrom_fuzz)
  qv_fuzz_seeds(${t})
endforeach()
