# Reviewers' cross-checks of the sound processor and chip against plain
# models of their rules.
qv_test(review_arm7_tests LABEL arm7
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/review_arm7_test.cpp
  LIBS qv_sound)
qv_test(review_aica_tests LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/review_aica_test.cpp
  LIBS qv_sound)
