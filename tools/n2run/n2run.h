#pragma once
// n2run's pieces: subcommands (n2run NAME ...) register themselves here;
// everything else is a board run (run_board.cpp).
#include <string>

namespace n2run {

// argv[0] is the subcommand's name. Returns the process exit code.
using Command = int (*)(int argc, char** argv);

struct CommandReg {
    CommandReg(const char* name, const char* usage, Command fn);
};

// A board run: n2run [options]. Returns the process exit code.
int run_board(int argc, char** argv);

}  // namespace n2run

#define N2RUN_COMMAND(name, usage, fn) \
    static const n2run::CommandReg n2run_reg_##fn(name, usage, fn)
