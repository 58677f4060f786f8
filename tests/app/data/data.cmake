# Data folder choice, bringing files over, the said-note file, ROM and asset
# folders, the release check (local feeds and a loopback HTTP server), and
# every writer of the data folder against one table of what it may find.
find_program(QV_PYTHON3 python3)
qv_test(data_tests LABEL data
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/data_folder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bring_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/said_note_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rom_folders_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_writers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../update/update_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../update/update_http_test.cpp
  LIBS qv_app)
if(TARGET data_tests)
  target_compile_definitions(data_tests PRIVATE
    QV_PYTHON3="${QV_PYTHON3}"
    QV_RELEASE_SERVER="${CMAKE_CURRENT_LIST_DIR}/../update/release_server.py")
endif()
