# The typing kit and its pages: the event table, the markup and the pages
# driven through the menu host under SDL's dummy video driver.
qv_test(entry_tests LABEL entry
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_entry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_pages_test.cpp
  LIBS qv_entry)
