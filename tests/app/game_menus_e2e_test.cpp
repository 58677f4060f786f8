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
#include "tests/support/demo_run.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

using qv::push_key;

TEST(GameMenuRun, PictureShapeAndVolumeChangeFromTheMenu) {
    const fs::path dir = fs::path(QV_BINARY_DIR) / "tests" / "gamemenu-inproc";
    qv::prepare_demo_run(dir, qv::toasts::hidden);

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
    ASSERT_EQ(qv::run_demo_set(QV_DEMO_SET, &hooks), 0);
    EXPECT_EQ(step, 4);
    EXPECT_EQ(titles, (std::vector<std::string>{"Picture", "Sound"}));
    std::ifstream in(dir / "data" / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string ini = ss.str();
    EXPECT_NE(ini.find("shape = 21:9"), std::string::npos) << ini;
    EXPECT_NE(ini.find("\nvolume = 90"), std::string::npos) << ini;
}

}  // namespace
