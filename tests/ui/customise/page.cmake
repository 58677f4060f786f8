# The customise page: its actions against the store, its markup from a
# fake host, and its hook and callbacks with synthetic events.
qv_test(customise_page_tests LABEL customise
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_test.cpp ${CMAKE_CURRENT_LIST_DIR}/view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  LIBS qv_customise)

# The page in the running front end on the preview's stand-in set (made by
# tests/ui/preview/preview.cmake outside the fuzz tree).
if(NOT QV_FUZZ AND NOT QV_SANITIZE)
  qv_test(customise_page_e2e_tests LABEL customise RESOURCE_LOCK preview_board
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/page_e2e_test.cpp
    LIBS qv_app qv_test_support)
  if(TARGET customise_page_e2e_tests)
    target_compile_definitions(customise_page_e2e_tests PRIVATE QV_PREVIEW_ROMS="${CMAKE_BINARY_DIR}/tests/preview/roms")
    add_dependencies(customise_page_e2e_tests qv_preview_fixture)
  endif()
endif()

# The program under a virtual X display: the page opened by keys, a random
# look and looks.ini written at Quit.
if(NOT QV_FUZZ AND NOT QV_SANITIZE)
  find_program(QV_XVFB_RUN xvfb-run)
  if(QV_XVFB_RUN)
    add_test(NAME customise_page_program_e2e
      COMMAND ${QV_XVFB_RUN} -a sh ${CMAKE_CURRENT_LIST_DIR}/page_e2e.sh $<TARGET_FILE:quorvane>
              ${CMAKE_BINARY_DIR}/tests/preview/roms ${CMAKE_BINARY_DIR}/tests/customise/program)
    set_tests_properties(customise_page_program_e2e PROPERTIES LABELS "customise;nosan" RESOURCE_LOCK preview_board
      PASS_REGULAR_EXPRESSION "page_e2e: ok" COST 10)
  endif()
endif()

# The page in a real X window under Xvfb, watched without a key press: its
# waiting texts go once the preview's picture and the fighter's colours
# are there. By the framebuffer; screenshots in build/tests/customise/page-x11.
# (The stand-in set's target is made later, by tests/ui/preview/preview.cmake,
# so the test is registered on the same terms as the page's other runs.)
find_package(Python3 COMPONENTS Interpreter)
if(NOT QV_FUZZ AND NOT QV_SANITIZE AND Python3_Interpreter_FOUND)
  add_test(NAME customise_page_x11
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/page_x11.py --program $<TARGET_FILE:quorvane>
            --set ${CMAKE_BINARY_DIR}/tests/preview/roms --work ${CMAKE_BINARY_DIR}/tests/customise/page-x11)
  set_tests_properties(customise_page_x11 PROPERTIES LABELS "customise;nosan" RESOURCE_LOCK preview_board
    TIMEOUT 900 PASS_REGULAR_EXPRESSION "page_x11: ok" COST 10)
endif()
