# On-chip peripherals and the system block's interrupt controller on
# arbitrary register traffic and passing time.
qv_fuzz(onchip_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/onchip_fuzz.cpp ${CMAKE_SOURCE_DIR}/board/system/holly.cpp
  LIBS qv_cpu)
if(TARGET onchip_fuzz)
  target_include_directories(onchip_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
endif()
