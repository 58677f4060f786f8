// Quorvane: plays Virtua Fighter 4 by emulating the NAOMI 2 board.
#include <cstdio>

int main() {
    std::puts("quorvane: this build has no front end yet; the emulated board runs headlessly through build/tools/n2run");
    return 0;
}
