// Placeholder until the board lands: a board run is refused.
#include "tools/n2run/n2run.h"

#include <cstdio>

namespace n2run {

int run_board(int, char**) {
    std::fprintf(stderr, "n2run: this build has no board yet\n");
    return 2;
}

}  // namespace n2run
