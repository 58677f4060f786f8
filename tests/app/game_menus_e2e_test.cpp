// The game menus in the running front end: keys reach the Picture page's
// shape and the Sound page's volume, and Game > Version switches set; the
// settings the run writes at quit keep each. Passes are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Steps run one after the other once the menu shows the title each waits
// for; the first opens the menu after six fields. At most 3000 passes.
struct MenuScript {
    struct Step {
        std::string title;  // the top page's title the step waits for
        std::function<void()> keys;
    };
    std::vector<Step> steps;
    std::vector<std::string> titles;  // as each step saw them
    std::size_t done = 0;
    uint64_t passes = 0;
    bool opened = false;

    frontend::TestHooks hooks() {
        frontend::TestHooks h;
        h.each_menu_pass = [this](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
            ++passes;
            if (!opened) {
                if (fields >= 6) {
                    push_key(SDLK_ESCAPE);
                    opened = true;
                }
            } else if (done < steps.size() && menu.is_open() &&
                       (steps[done].title.empty() || menu.top_title() == steps[done].title)) {
                titles.push_back(menu.top_title());
                steps[done++].keys();
            }
            return passes < 3000;
        };
        return h;
    }
};

void keys(std::initializer_list<SDL_Keycode> list) {
    for (SDL_Keycode k : list) push_key(k);
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(GameMenuRun, PictureShapeAndVolumeChangeFromTheMenu) {
    qv::DemoRun run("gamemenu-inproc", "shape-volume");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        // Display, Picture, then the shape as Right: 16:9 to 21:9.
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN, SDLK_RETURN, SDLK_RETURN}); }},
        // Back to the root (Display still selected), Sound, the volume 100 to 90.
        {"Picture", [] { keys({SDLK_BACKSPACE, SDLK_BACKSPACE, SDLK_DOWN, SDLK_RETURN, SDLK_LEFT}); }},
        {"Sound",
         [] {
             SDL_Event q{};
             q.type = SDL_QUIT;
             SDL_PushEvent(&q);
         }},
    };
    frontend::TestHooks hooks = script.hooks();
    ASSERT_EQ(run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &hooks), 0);
    EXPECT_EQ(script.done, 3u);
    EXPECT_EQ(script.titles, (std::vector<std::string>{"", "Picture", "Sound"}));
    const std::string ini = read_text(run.dir / "data" / "settings.ini");
    EXPECT_NE(ini.find("shape = 21:9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nvolume = 90"), std::string::npos) << ini;
}

// Game > Version: a second set beside the running one is switched to; with
// OMBREL_NO_RELAUNCH the program only quits, with the new set already saved.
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
    MenuScript script;
    script.steps = {
        // Game, then Version, which opens on the running set's row.
        {"",
         [] {
             keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
             keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN});
         }},
        {"Version", [] { keys({SDLK_UP, SDLK_UP, SDLK_UP, SDLK_RETURN}); }},  // Virtua Fighter 4 Evolution
        {"Switch to Virtua Fighter 4 Evolution?", [] { keys({SDLK_UP, SDLK_RETURN}); }},  // Switch and restart
    };
    frontend::TestHooks hooks = script.hooks();
    testing::internal::CaptureStderr();
    const int status =
        run.start({"--interp", "--no-sound", "--window", (dir / "roms" / "vf4cart.zip").string()}, &hooks);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 3u);
    EXPECT_LT(script.passes, 3000u) << "the switch did not end the run";
    EXPECT_EQ(script.titles, (std::vector<std::string>{"", "Version", "Switch to Virtua Fighter 4 Evolution?"}));
    EXPECT_NE(log.find("Game > Version: Virtua Fighter 4 Evolution, the game starts again\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("starting again ("), std::string::npos) << log;
    const std::string ini = read_text(dir / "data" / "settings.ini");
    EXPECT_NE(ini.find("\ngame = vf4evoct\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("zip_vf4evoct = " + (dir / "roms" / "vf4evoct.zip").string()), std::string::npos) << ini;
}

// Display > Free camera: the request is applied when the menu closes, at the
// speed OMBREL_FREECAM_SPEED gives (held within its range).
TEST(GameMenuRun, FreeCameraStartsWhenTheMenuClosesAtTheGivenSpeed) {
    qv::DemoRun run("gamemenu-inproc", "freecam");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    setenv("OMBREL_FREECAM_SPEED", "96", 1);
    unsetenv("VF_LANG");
    MenuScript script;
    script.steps = {
        {"", [] { keys({SDLK_DOWN, SDLK_RETURN}); }},  // Display
        // Free camera on, back to the root, Resume.
        {"Display", [] { keys({SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN, SDLK_BACKSPACE, SDLK_UP, SDLK_RETURN}); }},
    };
    frontend::TestHooks hooks = script.hooks();
    auto menu_pass = hooks.each_menu_pass;
    uint64_t closed_at = 0;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t toast, ui::game_menu& menu) {
        if (script.done == 2 && !menu.is_open() && ++closed_at == 3) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
        return menu_pass(fields, centre, toast, menu);
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &hooks);
    const std::string log = testing::internal::GetCapturedStderr();
    unsetenv("OMBREL_FREECAM_SPEED");
    ASSERT_EQ(status, 0) << log;
    EXPECT_EQ(script.done, 2u);
    EXPECT_NE(log.find("free camera: on (speed 48)\n"), std::string::npos) << log;
}

}  // namespace
