// The Display and Sound pages in the running front end: keys reach the
// Picture page's shape and the Sound page's volume, and the settings the
// run writes at quit keep both. Passes are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frontend_run.h"
#include "tests/app/frontend/demo_run.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

using qv::push_key;

TEST(GameMenuRun, PictureShapeAndVolumeChangeFromTheMenu) {
    qv::DemoRun run("gamemenu-inproc", "shape-volume");
    const fs::path dir = run.dir;
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");

    int step = 0;
    uint64_t passes = 0;
    std::vector<std::string> titles;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (step == 0 && fields >= 6) {
            push_key(SDLK_ESCAPE);
            step = 1;
        } else if (step == 1 && menu.is_open()) {
            push_key(SDLK_DOWN);
            push_key(SDLK_RETURN);  // Display
            push_key(SDLK_RETURN);  // Picture
            push_key(SDLK_RETURN);  // the shape, as Right: 16:9 to 21:9
            step = 2;
        } else if (step == 2 && menu.top_title() == "Picture") {
            titles.push_back(menu.top_title());
            push_key(SDLK_BACKSPACE);
            push_key(SDLK_BACKSPACE);  // the root, Display still selected
            push_key(SDLK_DOWN);
            push_key(SDLK_RETURN);  // Sound
            push_key(SDLK_LEFT);    // the volume, 100 to 90
            step = 3;
        } else if (step == 3 && menu.top_title() == "Sound") {
            titles.push_back(menu.top_title());
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            step = 4;
        }
        return passes < 3000;
    };
    ASSERT_EQ(run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &hooks), 0);
    EXPECT_EQ(step, 4);
    EXPECT_EQ(titles, (std::vector<std::string>{"Picture", "Sound"}));
    std::ifstream in(dir / "data" / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string ini = ss.str();
    EXPECT_NE(ini.find("shape = 21:9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nvolume = 90"), std::string::npos) << ini;
}

// Game > Version in the running front end: a second set beside the running
// one is switched to; with OMBREL_NO_RELAUNCH the program only quits, with
// the new set already saved.
TEST(GameMenuRun, VersionSwitchQuitsWithTheNewSetSaved) {
    qv::DemoRun run("gamemenu-inproc", "switch");
    const fs::path dir = run.dir;
    fs::create_directories(dir / "roms");
    fs::create_directories(dir / "home");
    const fs::path demo = fs::path(QV_DEMO_SET).parent_path();
    fs::copy_file(demo / "vf4cart.zip", dir / "roms" / "vf4cart.zip");
    fs::copy_file(demo / "naomi2.zip", dir / "roms" / "naomi2.zip");
    fs::copy_file(demo / "vf4cart.zip", dir / "roms" / "vf4evoct.zip");
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");

    int step = 0;
    uint64_t passes = 0;
    std::vector<std::string> titles;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (step == 0 && fields >= 6) {
            push_key(SDLK_ESCAPE);
            step = 1;
        } else if (step == 1 && menu.is_open()) {
            for (int i = 0; i < 3; ++i) push_key(SDLK_DOWN);
            push_key(SDLK_RETURN);  // Game
            for (int i = 0; i < 5; ++i) push_key(SDLK_DOWN);
            push_key(SDLK_RETURN);  // Version, on the running set's row
            step = 2;
        } else if (step == 2 && menu.top_title() == "Version") {
            titles.push_back(menu.top_title());
            for (int i = 0; i < 3; ++i) push_key(SDLK_UP);
            push_key(SDLK_RETURN);  // Virtua Fighter 4 Evolution
            step = 3;
        } else if (step == 3 && menu.top_title() == "Switch to Virtua Fighter 4 Evolution?") {
            titles.push_back(menu.top_title());
            push_key(SDLK_UP);
            push_key(SDLK_RETURN);  // Switch and restart
            step = 4;
        }
        return passes < 3000;
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", "--window", (dir / "roms" / "vf4cart.zip").string()}, &hooks);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(step, 4);
    EXPECT_LT(passes, 3000u) << "the switch did not end the run";
    EXPECT_EQ(titles, (std::vector<std::string>{"Version", "Switch to Virtua Fighter 4 Evolution?"}));
    EXPECT_NE(log.find("Game > Version: Virtua Fighter 4 Evolution, the game starts again\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("starting again"), std::string::npos) << log;
    std::ifstream in(dir / "data" / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string ini = ss.str();
    EXPECT_NE(ini.find("\ngame = vf4evoct\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("zip_vf4evoct = " + (dir / "roms" / "vf4evoct.zip").string()), std::string::npos) << ini;
}

}  // namespace
