// n2run: runs the board headlessly for tests, benchmarks and debugging.
#include "tools/n2run/n2run.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace n2run {
namespace {

struct Entry {
    const char* name;
    const char* usage;
    Command fn;
};

std::vector<Entry>& commands() {
    static std::vector<Entry> list;
    return list;
}

}  // namespace

CommandReg::CommandReg(const char* name, const char* usage, Command fn) {
    commands().push_back({name, usage, fn});
}

}  // namespace n2run

int main(int argc, char** argv) {
    // A file-size limit is then an ordinary write error (EFBIG), reported
    // and cleaned up like a full disk, not a kill.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc > 1) {
        for (const auto& c : n2run::commands())
            if (std::strcmp(argv[1], c.name) == 0) return c.fn(argc - 1, argv + 1);
        if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
            // The board run prints its own options, then the subcommands follow.
            n2run::run_board(argc, argv);
            for (const auto& c : n2run::commands()) std::printf("       n2run %s\n", c.usage);
            return 0;
        }
    }
    return n2run::run_board(argc, argv);
}
