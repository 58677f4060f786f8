#pragma once
// One in-process run of the front end on its own data folder under the
// build's tests folder, with SDL's dummy video and disk audio drivers and
// no dialogs, log file or relaunch. The folder starts with a settings file
// that turns the update check off, so no run asks the internet.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"

namespace qv {

struct DemoRun {
    std::filesystem::path dir;
    DemoRun(const char* group, const char* name)
        : dir(std::filesystem::path(QV_BINARY_DIR) / "tests" / group / name) {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.pcm").c_str(), 1);
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        setenv("OMBREL_NO_DIALOGS", "1", 1);
        setenv("OMBREL_NO_LOG_FILE", "1", 1);
        setenv("OMBREL_NO_RELAUNCH", "1", 1);
        setenv("VF4_CLOCK", "fixed", 1);
        setenv("VF4_DATA", (dir / "data").c_str(), 1);
        std::filesystem::create_directories(dir / "data");
        std::ofstream(dir / "data" / "settings.ini") << kSeedSettings;
    }
    static constexpr const char* kSeedSettings = "update_check = 0\n";
    // True once the program has written its own settings over the seed.
    bool settings_saved() const {
        std::ifstream in(dir / "data" / "settings.ini");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return text != kSeedSettings && text.find(kSeedSettings) != std::string::npos;
    }
    int start(std::vector<std::string> args, frontend::TestHooks* hooks) {
        args.insert(args.begin(), "quorvane");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        return frontend::run_front_end(int(args.size()), argv.data(), hooks);
    }
};

}  // namespace qv
