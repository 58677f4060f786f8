# The online service's step and tick per field, two objects on loopback with
# rollbacks of depth 0 to 7: build/bench/online_step prints a line per depth.
qv_bench(online_step SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_step.cpp LIBS qv_online)
if(TARGET online_step)
  target_include_directories(online_step PRIVATE ${CMAKE_SOURCE_DIR})
endif()
