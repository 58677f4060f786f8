#pragma once
// The front end run in-process on the tests' demo set under SDL's dummy
// video driver, with its data folder in a fresh folder of the build.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frontend_run.h"

namespace qv {

enum class toasts { shown, hidden };

// Empties dir and points the run's data folder, clock and switches at it.
inline void prepare_demo_run(const std::filesystem::path& dir, toasts t) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("OMBREL_NO_DIALOGS", "1", 1);
    setenv("OMBREL_NO_LOG_FILE", "1", 1);
    setenv("OMBREL_NO_RELAUNCH", "1", 1);
    if (t == toasts::hidden)
        setenv("OMBREL_NO_TOASTS", "1", 1);
    else
        unsetenv("OMBREL_NO_TOASTS");
    unsetenv("VF_LANG");
    setenv("VF4_CLOCK", "fixed", 1);
    setenv("VF4_DATA", (dir / "data").c_str(), 1);
}

// The program on the demo set, interpreted, without sound, in a window.
inline int run_demo_set(const char* demo_set, frontend::TestHooks* hooks) {
    std::vector<std::string> args{"quorvane", "--interp", "--no-sound", "--window", demo_set};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return frontend::run_front_end(int(args.size()), argv.data(), hooks);
}

}  // namespace qv
