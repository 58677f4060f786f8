# Time sync under the front end's field schedule: two online objects on
# loopback and the virtual clock, the guest's fields begun a second late:
# build/bench/online_lead prints the lead every 10 s of a 60 s match, then
# each side's rollbacks and holds.
qv_bench(online_lead SOURCES ${CMAKE_CURRENT_LIST_DIR}/online_lead.cpp LIBS qv_online)
if(TARGET online_lead)
  target_include_directories(online_lead PRIVATE ${CMAKE_SOURCE_DIR})
endif()
