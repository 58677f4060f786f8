# The customise page: its actions against the store, its markup from a
# fake host, and its hook and callbacks with synthetic events.
qv_test(customise_page_tests LABEL customise
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_test.cpp ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  LIBS qv_customise)
