# The tile-accelerator unit stands alone (it holds only pointers and hooks),
# so its tests build its own sources and the scheduler rather than the whole
# board.
set(QV_TA_UNIT_SOURCES
  ${CMAKE_SOURCE_DIR}/board/ta.cpp
  ${CMAKE_SOURCE_DIR}/board/ta_fifo.cpp
  ${CMAKE_SOURCE_DIR}/board/ta_parse.cpp
  ${CMAKE_SOURCE_DIR}/board/ta_frame_file.cpp
  ${CMAKE_SOURCE_DIR}/cpu/scheduler.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp)
qv_test(ta_tests LABEL ta
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ta_capture_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_fifo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_geometry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_frame_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ta_alloc_test.cpp
    ${QV_TA_UNIT_SOURCES})
target_include_directories(ta_tests PRIVATE ${CMAKE_SOURCE_DIR})
