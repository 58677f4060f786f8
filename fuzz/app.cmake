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
# data_folder.txt as the data folder's choice reads it.
qv_fuzz(data_folder_note_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_folder_note_fuzz.cpp LIBS qv_data)
qv_fuzz_seeds(data_folder_note_fuzz)
# The release feed's answer through the release check's own fetch.
qv_fuzz(update_answer_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_answer_fuzz.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake_lobby.cpp LIBS qv_update qv_net)
qv_fuzz_seeds(update_answer_fuzz)
