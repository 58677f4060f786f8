# flag_sheet packs the flag sheet that assets/ui/sprites.rcss declares from
# Debian's iso-flags-png-320x240 into build/assets-built/ui/flags.png,
# where the menus look for pictures after assets/ui.
set(QV_FLAGS_DIR "/usr/share/iso-flags-png-320x240" CACHE PATH "the folder of iso-flags-png-320x240's pictures")
add_executable(flag_sheet ${CMAKE_CURRENT_LIST_DIR}/flag_sheet.cpp)
target_link_libraries(flag_sheet PRIVATE qv_ui qv_plat)
set_target_properties(flag_sheet PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(QV_FLAG_SHEET ${CMAKE_BINARY_DIR}/assets-built/ui/flags.png)
add_custom_command(OUTPUT ${QV_FLAG_SHEET}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/assets-built/ui
  COMMAND flag_sheet ${CMAKE_SOURCE_DIR}/assets/ui/sprites.rcss ${QV_FLAGS_DIR} ${QV_FLAG_SHEET}
  DEPENDS flag_sheet ${CMAKE_SOURCE_DIR}/assets/ui/sprites.rcss
  COMMENT "Packing the flag sheet")
add_custom_target(flag_sheet_png ALL DEPENDS ${QV_FLAG_SHEET})
if(TARGET quorvane)
  add_dependencies(quorvane flag_sheet_png)
endif()
