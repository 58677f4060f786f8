# SH-4 interpreter on arbitrary code and register contents.
qv_fuzz(sh4_interp_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/sh4_interp_fuzz.cpp LIBS qv_cpu)
