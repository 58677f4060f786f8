// Quorvane: plays Virtua Fighter 4 by emulating the NAOMI 2 board.
#include "app/frontend/frontend_run.h"

int main(int argc, char** argv) { return frontend::run_front_end(argc, argv); }
