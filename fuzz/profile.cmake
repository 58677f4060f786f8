# looks.ini and unlocks.ini of any bytes: read, write, read again.
qv_fuzz(looks_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/looks_file_fuzz.cpp LIBS qv_profile qv_frontend)
qv_fuzz_seeds(looks_file_fuzz)
qv_fuzz(unlocks_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/unlocks_file_fuzz.cpp LIBS qv_profile)
