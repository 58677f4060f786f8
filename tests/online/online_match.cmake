# Online matches by address: hosting and joining, the session builds, the
# per-frame tick, the end of a match and the per-field step, with two
# online objects over loopback and the test relay on the virtual clock.
qv_test(online_match_tests LABEL online_match
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/address_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_run_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/match_end_test.cpp
  LIBS qv_online)
