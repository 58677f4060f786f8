// The time from the program's start to the game's first picture on the
// boot-screen set (a BIOS with 300 fields of its own picture and sound,
// then a small game), with the PC play style, which runs the boot unshown
// as fast as it can, and with Arcade, which shows it at the board's pace:
//   first_game_picture_ms_pc=P
//   first_game_picture_ms_arcade=A
//   boot_screen_shown_ms_arcade=B   from the boot screen's first picture to
//                                   the game's (the front end runs the first
//                                   fields faster while it catches up with
//                                   its start)
// Each figure is the best of --runs N (3 unless given); the front end runs
// in this process under SDL's dummy video and disk audio drivers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/frontend/frontend_run.h"
#include "plat/files.h"
#include "tests/support/demo_run.h"

namespace {

constexpr uint32_t kGame = 0xFF40C020u;  // the game's green, bytes 20 C0 40 FF
constexpr uint32_t kBios = 0xFFC020C0u;  // the boot screen's magenta

struct Times {
    double game_ms = -1, boot_shown_ms = -1;
};

Times first_picture_ms(bool arcade, int run_number) {
    const std::string name = std::string(arcade ? "arcade" : "pc") + std::to_string(run_number);
    qv::DemoRun run("bench-boot", name.c_str());
    std::filesystem::create_directories(run.dir / "data");
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\narcade = " << (arcade ? 1 : 0) << "\n";
    const int64_t t0 = plat::current_time_ns();
    int64_t seen = 0, boot = 0;
    uint64_t passes = 0;
    frontend::TestHooks hooks;
    hooks.each_pass = [&](uint64_t, uint32_t centre) {
        if (centre == kBios && !boot) boot = plat::current_time_ns();
        if (centre == kGame && !seen) seen = plat::current_time_ns();
        return !seen && ++passes < 100000;
    };
    Times t;
    if (run.start({"--interp", "--window", QV_BOOT_SET}, &hooks) != 0 || !seen) return t;
    t.game_ms = double(seen - t0) / 1e6;
    if (boot) t.boot_shown_ms = double(seen - boot) / 1e6;
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: boot_screen [--runs N]\n");
            return 2;
        }
    }
    for (const bool arcade : {false, true}) {
        double best = -1, boot = -1;
        for (int r = 0; r < runs; ++r) {
            const Times t = first_picture_ms(arcade, r);
            if (t.game_ms < 0) {
                std::fprintf(stderr, "boot_screen: the game's picture never showed (%s)\n", arcade ? "Arcade" : "PC");
                return 1;
            }
            if (best < 0 || t.game_ms < best) best = t.game_ms, boot = t.boot_shown_ms;
        }
        std::printf("first_game_picture_ms_%s=%.0f\n", arcade ? "arcade" : "pc", best);
        if (arcade) std::printf("boot_screen_shown_ms_arcade=%.0f\n", boot);
        std::fflush(stdout);
    }
    return 0;
}
