qv_fuzz(fuzz_maple_port_a SOURCES ${CMAKE_CURRENT_LIST_DIR}/maple_port_a.cpp LIBS qv_board)
