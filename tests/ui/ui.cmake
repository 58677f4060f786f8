# The menu framework: texts, the document layer and the menu host.
qv_test(menu_tests LABEL menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
  LIBS qv_ui)
