# Game adaptation: versions and addresses, aspect, patches, arcade
# settings, challenge texts and the offline per-field hook.
qv_test(game_tests LABEL game
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/versions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aspect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/patches_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/holds_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dural_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/arcade_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/challenge_block.cpp
    ${CMAKE_CURRENT_LIST_DIR}/challenge_texts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/results_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/offline_hook_test.cpp
  LIBS qv_game qv_test_support)
