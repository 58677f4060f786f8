# The profile store: the looks store and file, the unlocks file, ranks and
# awards.
qv_test(profile_tests LABEL looks
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/looks_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/looks_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unlocks_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unlocks_file_test.cpp
  LIBS qv_profile)
