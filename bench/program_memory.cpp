// The program's memory around the customise page: the front end in this
// process on the preview's stand-in set (tests/ui/customise), under SDL's
// dummy video and disk audio drivers, driven by keys as a player would:
//   rss_game_mb=G               the game alone, 600 fields after the start
//   rss_customise_mb=C          the most while Customize is open and a
//                               swatch job renders (30 s of it)
//   customise_above_game_mb=D   C - G (goal 1100)
//   rss_closed_mb=A             the menu just closed
//   rss_closed_60s_mb=B         a minute later, the menu still closed
//   closed_growth_mb=B-A        (goal 0)
//   closed_most_mb=M            the most over that minute
// Figures in MiB of resident memory (VmRSS). --hold S holds the page open
// S seconds instead of 30; --closed S waits S seconds instead of 60.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "plat/files.h"
#include "tests/support/demo_run.h"
#include "ui/menu.h"

namespace {

double rss_mb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

void push_key(SDL_Keycode k) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        SDL_PushEvent(&e);
    }
}

double seconds() { return double(plat::current_time_ns()) / 1e9; }

}  // namespace

int main(int argc, char** argv) {
    double hold_s = 30, closed_s = 60;
    std::vector<std::string> pass;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--hold" && i + 1 < argc) {
            hold_s = std::atof(argv[++i]);
        } else if (a == "--closed" && i + 1 < argc) {
            closed_s = std::atof(argv[++i]);
        } else if (a == "--interp") {
            pass.push_back(a);
        } else {
            std::fprintf(stderr, "usage: program_memory [--hold S] [--closed S] [--interp]\n");
            return 2;
        }
    }
    qv::DemoRun run("bench-memory", "customise");
    std::filesystem::create_directories(run.dir / "data");
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n";
    setenv("OMBREL_HIDDEN", "1", 1);
    setenv("OMBREL_NO_TOASTS", "1", 1);

    enum Step { kGame, kOpening, kRoot, kPage, kHolding, kClosing, kClosed, kDone } step = kGame;
    double game = 0, most_open = 0, closed = 0, closed_60 = 0, most_closed = 0, since = 0;
    bool job = false, job_seen = false;
    frontend::TestHooks hooks;
    hooks.each_swatch_state = [&](bool running) { job = running; };
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        const double now = seconds();
        switch (step) {
        case kGame:
            if (fields >= 600) {
                game = rss_mb();
                push_key(SDLK_ESCAPE);
                step = kOpening;
            }
            break;
        case kOpening:
            if (menu.is_open() && menu.top_title().empty()) {
                for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN}) push_key(k);
                step = kRoot;
            }
            break;
        case kRoot:
            if (menu.top_title() == "Customize") step = kPage;
            break;
        case kPage:
            if (job) {
                job_seen = true;
                since = now;
                step = kHolding;
            }
            break;
        case kHolding:
            if (job) most_open = std::max(most_open, rss_mb());
            if (now - since >= hold_s) {
                push_key(SDLK_ESCAPE);
                push_key(SDLK_ESCAPE);
                step = kClosing;
            }
            break;
        case kClosing:
            if (!menu.is_open()) {
                closed = rss_mb();
                most_closed = closed;
                since = now;
                step = kClosed;
            }
            break;
        case kClosed:
            most_closed = std::max(most_closed, rss_mb());
            if (now - since >= closed_s) {
                closed_60 = rss_mb();
                step = kDone;
            }
            break;
        case kDone:
            break;
        }
        return step != kDone;
    };
    std::vector<std::string> args = pass;
    args.push_back("--window");
    args.push_back(std::string(QV_PREVIEW_ROMS) + "/vf4evoct.zip");
    if (run.start(args, &hooks) != 0 || step != kDone || !job_seen) {
        std::fprintf(stderr, "program_memory: the run ended before its steps (step %d, swatch job %s)\n", int(step),
                     job_seen ? "seen" : "never seen");
        return 1;
    }
    std::printf("rss_game_mb=%.0f\n", game);
    std::printf("rss_customise_mb=%.0f\n", most_open);
    std::printf("customise_above_game_mb=%.0f\n", most_open - game);
    std::printf("rss_closed_mb=%.0f\n", closed);
    std::printf("rss_closed_60s_mb=%.0f\n", closed_60);
    std::printf("closed_growth_mb=%.0f\n", closed_60 - closed);
    std::printf("closed_most_mb=%.0f\n", most_closed);
    return 0;
}
