# Sound chip speed: build/bench/aica prints ns_per_sample=X.
qv_bench(aica SOURCES ${CMAKE_CURRENT_LIST_DIR}/aica.cpp LIBS qv_sound)
qv_guest_program(TARGET aica ARCH arm NAME aica_driver
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/aica_driver.s LINK_ADDR 0)
