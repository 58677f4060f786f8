# The menus' document layer on markup.
qv_fuzz(fuzz_ui_doc SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_doc_fuzz.cpp LIBS qv_ui)
