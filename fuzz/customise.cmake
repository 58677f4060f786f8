# looks.ini and unlocks.ini of any bytes: read, write, read again. They
# link the files' readers and writers, not the whole customisation library
# with its pages and preview: this tree builds only what its fuzz targets link.
if(QV_FUZZ)
  set(qv_customise_dir ${CMAKE_SOURCE_DIR}/ui/customise)
  add_library(qv_fuzz_customise_files STATIC
    ${qv_customise_dir}/looks_file.cpp ${qv_customise_dir}/looks_store.cpp ${qv_customise_dir}/ini_lines.cpp
    ${qv_customise_dir}/unlocks_file.cpp ${qv_customise_dir}/unlocks_names.cpp
    ${qv_customise_dir}/unlocks_award.cpp ${qv_customise_dir}/unlocks_ranks.cpp)
  target_link_libraries(qv_fuzz_customise_files PUBLIC qv_ui qv_game qv_base)
endif()
qv_fuzz(looks_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/looks_file_fuzz.cpp LIBS qv_fuzz_customise_files)
qv_fuzz(unlocks_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/unlocks_file_fuzz.cpp LIBS qv_fuzz_customise_files)
