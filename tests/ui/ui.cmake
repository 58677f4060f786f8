# The menu framework: texts, the document layer and the menu host.
qv_test(menu_tests LABEL menu
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tr_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc/doc_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc/doc_styles_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/doc/doc_in_place_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/menu_redraw_test.cpp
  LIBS qv_ui qv_menus)

# The pause menu and toasts over the demo set's picture, in this process
# under SDL's dummy video driver (the demo set comes from the front end's
# tests).
if(TARGET qv_demo_set AND NOT QV_SANITIZE)
  qv_test(menu_e2e_tests LABEL menu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/menu_e2e_test.cpp
    LIBS qv_app)
  if(TARGET menu_e2e_tests)
    target_compile_definitions(menu_e2e_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(menu_e2e_tests qv_demo_set)
  endif()
  # The Menu key as a toggle in a real X window under Xvfb, by its
  # framebuffer; screenshots in build/tests/menu-key-x11.
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME menu_key_x11
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/menu_key_x11.py --program $<TARGET_FILE:quorvane>
              --set ${QV_DEMO_DIR} --work ${CMAKE_BINARY_DIR}/tests/menu-key-x11)
    set_tests_properties(menu_key_x11 PROPERTIES LABELS "menu;nosan" TIMEOUT 300
      PASS_REGULAR_EXPRESSION "menu_key_x11: ok")
  endif()
endif()
