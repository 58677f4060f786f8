# The Rooms 2 client's main-thread costs: taking a full room state (parse
# included), an idle frame of the poll with the room's socket open to the
# lobby stand-in on 127.0.0.1, and that frame's allocations.
find_package(Python3 COMPONENTS Interpreter)
qv_bench(rooms2 SOURCES ${CMAKE_CURRENT_LIST_DIR}/rooms2.cpp LIBS qv_online)
if(TARGET rooms2)
  target_include_directories(rooms2 PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(rooms2 PRIVATE
    QV_PYTHON3="${Python3_EXECUTABLE}"
    QV_LOBBY_SCRIPT="${CMAKE_SOURCE_DIR}/tools/lobby/lobby.py")
endif()
