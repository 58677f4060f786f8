# The program's own readers of outside input: the JSON reader, settings.ini
# and settings.txt, the pad mappings.
qv_fuzz(fuzz_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_fuzz.cpp LIBS qv_json)
qv_fuzz(fuzz_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp LIBS qv_settings)
qv_fuzz(fuzz_pad_mappings SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_mappings_fuzz.cpp LIBS qv_frontend)
