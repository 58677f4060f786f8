# The front end's per-picture CPU work: the colour pass and the audio push
# rules.
qv_bench(bench_frontend SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend.cpp LIBS qv_app)
