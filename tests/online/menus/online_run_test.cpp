// The Online page in the running front end on the demo set, under SDL's
// dummy video driver: the root page's Online row opens it, and what its
// Settings page changes is in settings.ini once the menu has closed, before
// the quit writes it again. No lobby is named: nothing leaves the machine.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/frontend/frontend_run.h"
#include "tests/support/demo_run.h"
#include "tests/support/sdl_keys.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

using qv::push_key;

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The row number of the root page's row labelled `label`, from its markup.
int row_of(ui::game_menu& menu, const std::string& label) {
    const std::string& m = menu.menu_doc()->markup();
    std::size_t at = m.find("<span class=\"label\">" + label + "</span>");
    if (at == std::string::npos)
        return -1;
    std::size_t id = m.rfind(" id=\"r", at);
    return id == std::string::npos ? -1 : std::atoi(m.c_str() + id + 6);
}

TEST(OnlineMenuRun, TheOnlineRowOpensThePageAndItsSettingsAreSavedWhenTheMenuCloses) {
    qv::DemoRun run("online-menu-inproc", "settings");
    setenv("OMBREL_NO_TOASTS", "1", 1);
    setenv("VF_LOBBY", "none", 1);
    unsetenv("VF_LANG");
    fs::create_directories(run.dir / "data");
    {
        std::ofstream ini(run.dir / "data" / "settings.ini");
        ini << "update_check = 0\nonline_name = TESTER\nonline_hide_ip = 0\nonline_max_ping = 0\n";
    }
    struct step {
        std::string title;
        std::function<void(ui::game_menu&)> keys;
    };
    int online_row = -1;
    std::vector<step> steps = {
        {"", [&](ui::game_menu& m) {
             online_row = row_of(m, "Online");
             m.select(online_row);
             push_key(SDLK_RETURN);
         }},
        {"Online", [](ui::game_menu&) {  // QUICK MATCH, then right to MORE
             for (SDL_Keycode k : {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RETURN})
                 push_key(k);
         }},
        {"More", [](ui::game_menu&) {
             push_key(SDLK_DOWN);
             push_key(SDLK_RETURN);
         }},
        {"Settings", [](ui::game_menu&) {  // Hide my IP address on, the ping limit at 80 ms
             for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_RIGHT, SDLK_DOWN, SDLK_RIGHT, SDLK_ESCAPE})
                 push_key(k);
         }},
        {"More", [](ui::game_menu&) { push_key(SDLK_ESCAPE); }},
        {"Online", [](ui::game_menu&) { push_key(SDLK_ESCAPE); }},
        {"", [](ui::game_menu&) { push_key(SDLK_ESCAPE); }},
    };
    std::size_t done = 0;
    std::vector<std::string> titles;
    std::string saved_before_quit;
    uint64_t passes = 0;
    int closed = 0;
    bool opened = false;
    frontend::TestHooks h;
    h.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (!opened) {
            if (fields >= 6) {
                push_key(SDLK_ESCAPE);
                opened = true;
            }
        } else if (done < steps.size() && menu.is_open() &&
                   (steps[done].title.empty() ? menu.stack_count() == 1 : menu.top_title() == steps[done].title)) {
            titles.push_back(menu.top_title());
            steps[done++].keys(menu);
        } else if (done == steps.size() && !menu.is_open() && ++closed == 20) {
            saved_before_quit = read_text(run.dir / "data" / "settings.ini");
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
        return passes < 3000;
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &h);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << log;
    EXPECT_GT(online_row, 0);
    EXPECT_EQ(done, steps.size()) << log;
    EXPECT_NE(saved_before_quit.find("online_hide_ip = 1\n"), std::string::npos) << saved_before_quit;
    EXPECT_NE(saved_before_quit.find("online_max_ping = 80\n"), std::string::npos) << saved_before_quit;
    EXPECT_NE(saved_before_quit.find("update_check = 0\n"), std::string::npos);
}

}  // namespace
