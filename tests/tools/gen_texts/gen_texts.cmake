# The texts' generator on small lists: the table and header it makes, and
# the lists it refuses (a key or an id twice, a table older than the list).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME gen_texts_lists
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/gen_texts_test.py ${CMAKE_SOURCE_DIR}/tools/gen_texts.py)
set_tests_properties(gen_texts_lists PROPERTIES LABELS menu PASS_REGULAR_EXPRESSION "gen_texts: ok")
