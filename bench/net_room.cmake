# The lobby-matched link: receive cost per datagram under a stranger flood,
# a session packet taken, and the bytes a packet gains through coturn.
qv_bench(net_room SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_room.cpp LIBS qv_net)
if(TARGET net_room)
  target_include_directories(net_room PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(net_room PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_BENCH_DIR="${CMAKE_BINARY_DIR}/bench")
endif()
