# The program's own readers of outside input: the JSON reader, settings.ini
# and settings.txt, the pad mappings.
qv_fuzz(fuzz_json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_fuzz.cpp LIBS qv_json)
qv_fuzz(fuzz_settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_fuzz.cpp LIBS qv_settings)
# The pad mappings' one file, not the whole front end that holds it: this
# tree builds only what its fuzz targets link.
if(QV_FUZZ)
  find_package(SDL2 REQUIRED)
endif()
qv_fuzz(fuzz_pad_mappings
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pad_mappings_fuzz.cpp ${CMAKE_SOURCE_DIR}/app/frontend/pad_mappings.cpp
  LIBS qv_base SDL2::SDL2)
