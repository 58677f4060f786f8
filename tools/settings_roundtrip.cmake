# settings_roundtrip IN OUT: reads a settings.ini and writes it back.
add_executable(settings_roundtrip ${CMAKE_CURRENT_LIST_DIR}/settings_roundtrip.cpp)
target_link_libraries(settings_roundtrip PRIVATE qv_settings)
set_target_properties(settings_roundtrip PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
