# System block registers and interrupt controller tests.
qv_test(board_holly_tests LABEL board
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/holly_test.cpp
  LIBS qv_board)
