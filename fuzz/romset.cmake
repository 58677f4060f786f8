# Fuzzers of the ROM-set readers: zip members, CHD images and GD-ROM discs.
qv_fuzz(romset_zip_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_zip_fuzz.cpp LIBS qv_board)
qv_fuzz(romset_chd_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_chd_fuzz.cpp LIBS qv_board)
qv_fuzz(romset_codec_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/romset_codec_fuzz.cpp LIBS qv_board)
