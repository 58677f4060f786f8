# The board recompiled against interpreted through n2run, on every test BIOS
# image and the demo set: build/bench/rec_vs_interp prints the ms a field
# both ways and whether the state hashes agree.
if(NOT QV_FUZZ AND TARGET n2run)
  qv_bench(rec_vs_interp SOURCES ${CMAKE_CURRENT_LIST_DIR}/rec_vs_interp.cpp)
  target_compile_definitions(rec_vs_interp PRIVATE QV_N2RUN="$<TARGET_FILE:n2run>"
    QV_BIOS_DIR="${CMAKE_BINARY_DIR}/tests/bios" QV_DEMO_SET="${CMAKE_BINARY_DIR}/tests/demo-set/vf4cart.zip")
  add_dependencies(rec_vs_interp n2run)
endif()
