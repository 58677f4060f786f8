// Quorvane: plays Virtua Fighter 4 by emulating the NAOMI 2 board. Until the
// front end exists the program only says what this build can do.
#include <cstdio>

int main() {
    std::puts("quorvane: this build emulates the NAOMI 2 board headlessly (SH-4 interpreter and recompiler, "
              "system block, tile-accelerator capture, Maple I/O board and card readers, cartridge and "
              "GD-ROM media board, AICA sound with its ARM7, snapshots) through build/tools/n2run; it has "
              "no window, picture, sound output, input or menus yet");
    return 0;
}
