# ARM7 interpreter speed: build/bench/arm7_interp prints mips=X.
qv_bench(arm7_interp SOURCES ${CMAKE_CURRENT_LIST_DIR}/arm7_interp.cpp LIBS qv_sound)
qv_guest_program(TARGET arm7_interp ARCH arm NAME arm7_driver
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/arm7_driver.s LINK_ADDR 0)
