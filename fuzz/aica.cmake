# The sound chip on arbitrary register, ARM-bus and wave-memory traffic.
qv_fuzz(aica_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/aica_fuzz.cpp LIBS qv_sound)
