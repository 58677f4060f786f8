# The tile accelerator's parser stands alone; build only its own sources.
qv_fuzz(fuzz_ta_parse
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ta_parse.cpp
    ${CMAKE_SOURCE_DIR}/board/ta/ta.cpp
    ${CMAKE_SOURCE_DIR}/board/ta/ta_fifo.cpp
    ${CMAKE_SOURCE_DIR}/board/ta/ta_parse.cpp
    ${CMAKE_SOURCE_DIR}/cpu/scheduler.cpp)
