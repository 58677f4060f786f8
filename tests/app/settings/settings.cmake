# Settings file, controls keys, version tags.
qv_test(settings_tests LABEL settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/version_tags_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/decimal_comma_test.cpp
  LIBS qv_app)
# The round-trip test runs the tool.
add_dependencies(settings_tests settings_roundtrip)

# A decimal-comma locale for decimal_comma_test, made in the build tree so the
# system needs no generated locales (Debian's "locales" package has the sources).
find_program(QV_LOCALEDEF localedef)
if(QV_LOCALEDEF AND EXISTS /usr/share/i18n/locales/de_DE)
  set(qv_locale_dir ${CMAKE_BINARY_DIR}/locale/de_DE.UTF-8)
  add_custom_command(OUTPUT ${qv_locale_dir}/LC_NUMERIC
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
    # localedef reports warnings about the source files in its exit code.
    COMMAND sh -c "'${QV_LOCALEDEF}' -c -i de_DE -f UTF-8 '${qv_locale_dir}' >/dev/null 2>&1; test -f '${qv_locale_dir}/LC_NUMERIC'"
    COMMENT "making the de_DE.UTF-8 locale for the settings tests"
    VERBATIM)
  add_custom_target(settings_test_locale DEPENDS ${qv_locale_dir}/LC_NUMERIC)
  add_dependencies(settings_tests settings_test_locale)
endif()

# The name tables against the SDL2 library, when it is installed.
find_package(SDL2 QUIET)
if(SDL2_FOUND)
  qv_test(settings_sdl_names_tests LABEL settings
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/sdl_names_test.cpp
    LIBS qv_app SDL2::SDL2)
endif()
