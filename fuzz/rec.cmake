# The recompiler: its lists file, and random guest code compiled and run
# beside the interpreter.
qv_fuzz(fuzz_rec_lists SOURCES ${CMAKE_CURRENT_LIST_DIR}/rec_lists_fuzz.cpp LIBS qv_rec)
qv_fuzz(fuzz_rec_diff SOURCES ${CMAKE_CURRENT_LIST_DIR}/rec_diff_fuzz.cpp LIBS qv_rec qv_board)
qv_fuzz_seeds(fuzz_rec_lists)
