# Interpreter speed: four synthetic loops on a board-less bus.
qv_bench(sh4_interp SOURCES ${CMAKE_CURRENT_LIST_DIR}/sh4_interp.cpp LIBS qv_rec qv_cpu)
foreach(loop alu_loop ram_loop fpu_loop branch_loop)
  qv_guest_program(TARGET sh4_interp ARCH sh4 NAME bench_${loop}
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/sh4_interp/${loop}.s LINK_ADDR 0x0C000000)
endforeach()
