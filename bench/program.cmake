# The program itself on the demo set: build/bench/program prints cpu_cores,
# fields_per_s, pictures_dropped_pct and each thread's share, then the same
# with a 2,550-polygon picture every field (busy_...), and with that picture
# moved a little every field (busy_moving_...).
if(NOT QV_FUZZ)
  qv_bench(program SOURCES ${CMAKE_CURRENT_LIST_DIR}/program.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/ta_builder.cpp LIBS qv_app)
  if(TARGET program)
    target_compile_definitions(program PRIVATE QV_DEMO_SET="${CMAKE_BINARY_DIR}/tests/demo-set/vf4cart.zip"
      QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
    add_dependencies(program qv_demo_set)
  endif()
endif()
