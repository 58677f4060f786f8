# The typing kit and its pages: the event table, the markup and the pages
# driven through the menu host under SDL's dummy video driver.
qv_test(online_menu_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_entry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_pages_test.cpp
  LIBS qv_online_menu)

# The Online page, its browser and the pages behind it, with the starts the
# pages call recorded.
qv_test(online_page_tests LABEL online_menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/online_page_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/browser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/entry_pages_test.cpp
  LIBS qv_online_menu)
