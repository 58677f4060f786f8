// The Display and Sound pages in the running front end: keys reach the
// Picture page's shape and the Sound page's volume, the pictures and the
// samples after the menu closes show both, and the settings the run writes
// at quit keep both. Passes and fields are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "app/frontend_run.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

using qv::push_key;

TEST(GameMenuRun, PictureShapeAndVolumeChangeFromTheMenu) {
    const fs::path dir = fs::path(QV_BINARY_DIR) / "tests" / "gamemenu-inproc";
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.pcm").c_str(), 1);
    setenv("OMBREL_NO_DIALOGS", "1", 1);
    setenv("OMBREL_NO_LOG_FILE", "1", 1);
    setenv("OMBREL_NO_RELAUNCH", "1", 1);
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    setenv("VF4_CLOCK", "fixed", 1);
    setenv("VF4_DATA", (dir / "data").c_str(), 1);

    struct Shown {
        uint64_t fields;
        uint32_t w, h;
    };
    std::vector<Shown> pictures;
    // Each field's sound as the share of its level the volume leaves; the
    // game thread writes, the main thread reads.
    std::mutex sound_lock;
    std::vector<double> levels;
    size_t sounds_at_close = 0;
    uint64_t fields_at_close = 0;

    size_t shown_before = 0;
    int step = 0;
    uint64_t passes = 0;
    std::vector<std::string> titles;
    frontend::TestHooks hooks;
    hooks.each_picture = [&](uint64_t fields, uint32_t w, uint32_t h) { pictures.push_back({fields, w, h}); };
    hooks.each_sound = [&](const std::vector<int16_t>& before, const std::vector<int16_t>& after) {
        double in = 0, out = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            in += std::abs(double(before[i]));
            out += std::abs(double(after[i]));
        }
        std::lock_guard<std::mutex> g(sound_lock);
        levels.push_back(in > 0 ? out / in : -1.0);
    };
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (step == 0 && fields >= 6 && !pictures.empty()) {
            shown_before = pictures.size();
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
            push_key(SDLK_ESCAPE);
            push_key(SDLK_ESCAPE);  // back to the game
            step = 4;
        } else if (step == 4 && !menu.is_open()) {
            fields_at_close = fields;
            std::lock_guard<std::mutex> g(sound_lock);
            sounds_at_close = levels.size();
            step = 5;
        } else if (step == 5 && fields >= fields_at_close + 30) {
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            step = 6;
        }
        return passes < 6000;
    };
    std::vector<std::string> args{"quorvane", "--interp", "--window", QV_DEMO_SET};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(frontend::run_front_end(int(args.size()), argv.data(), &hooks), 0);
    EXPECT_EQ(step, 6);
    EXPECT_EQ(titles, (std::vector<std::string>{"Picture", "Sound"}));

    // Pictures drawn before the menu opened are 16:9 (854 x 480 arcade
    // pixels at the render scale); the first ones drawn after it closed may
    // still be in flight, the later ones are 21:9 (1138 x 480).
    ASSERT_GT(shown_before, 0u);
    for (size_t i = 0; i < shown_before; ++i)
        EXPECT_EQ(uint64_t(pictures[i].w) * 480, uint64_t(pictures[i].h) * 854) << pictures[i].w << " x " << pictures[i].h;
    const Shown& last = pictures.back();
    EXPECT_GE(last.fields, fields_at_close + 20);
    EXPECT_EQ(uint64_t(last.w) * 480, uint64_t(last.h) * 1138) << last.w << " x " << last.h;

    // The fields before the menu carry the sound whole; every field pushed
    // once the menu closed, after the first, carries 90 % of it.
    std::lock_guard<std::mutex> g(sound_lock);
    ASSERT_GT(levels.size(), sounds_at_close + 10);
    int loud_before = 0, loud_after = 0;
    for (size_t i = 0; i < sounds_at_close && i < 4; ++i)
        if (levels[i] >= 0) {
            EXPECT_NEAR(levels[i], 1.0, 0.001) << "field " << i;
            ++loud_before;
        }
    for (size_t i = sounds_at_close + 1; i < levels.size(); ++i)
        if (levels[i] >= 0) {
            EXPECT_NEAR(levels[i], 0.9, 0.01) << "field " << i;
            ++loud_after;
        }
    EXPECT_GT(loud_after, 5);
    (void)loud_before;
    std::ifstream in(dir / "data" / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string ini = ss.str();
    EXPECT_NE(ini.find("shape = 21:9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nvolume = 90"), std::string::npos) << ini;
}

}  // namespace
