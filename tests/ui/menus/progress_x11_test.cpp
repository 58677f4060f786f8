// Progress through a real X11 window (under Xvfb): the keys come from the X
// server as a player's would, key codes and text events both, so a first
// letter typed twice would show. Each step waits for the page it acts on;
// passes are counted, never time. Runs only when its wrapper sets
// QV_XVFB (see gamemenu.cmake).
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
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

bool sh(const std::string& command) { return std::system(command.c_str()) == 0; }

// Keys as X11 events into the program's window.
bool xkeys(const std::string& keys) {
    return sh("timeout 20 xdotool search --sync --name '^Quorvane$' windowfocus --sync >/dev/null 2>&1 && "
              "timeout 20 xdotool key --delay 40 " + keys);
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ProgressPage, CommentTypedThroughX11IsKeptInLooksIni) {
    if (!std::getenv("QV_XVFB") || !std::getenv("DISPLAY")) GTEST_SKIP() << "runs under xvfb-run";
    if (!sh("command -v xdotool >/dev/null")) GTEST_SKIP() << "no xdotool";
    qv::DemoRun run("gamemenu-x11", "progress-comment");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    fs::create_directories(run.dir / "data");
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n";
    auto progress = [](const std::string& t) { return t.rfind("Progress", 0) == 0; };
    auto root = [](const std::string& t) { return t.empty(); };
    struct Step {
        std::function<bool(const std::string&)> on;
        std::string keys;
    };
    const std::vector<Step> steps = {
        {root, "Up Up Up Up Up Up Return"},                                       // Progress
        {progress, "Down Return"},                                             // Comment
        {[](const std::string& t) { return t == "Write your comment"; }, "g g Return"},
        {progress, "Escape"},
        {root, "Down Down Down Down Down Return"},  // from Progress's row to Quit
        {[](const std::string& t) { return t == "Quit"; }, "Down Return"},
    };
    std::size_t done = 0;
    std::uint64_t passes = 0;
    bool opened = false, sent_ok = true;
    std::vector<std::string> titles;
    frontend::TestHooks h;
    h.each_menu_pass = [&](std::uint64_t fields, std::uint32_t, std::uint32_t, ui::game_menu& menu) {
        ++passes;
        if (!opened) {
            if (fields >= 6) {
                sent_ok &= xkeys("Escape");
                opened = true;
            }
        } else if (done < steps.size() && menu.is_open() && steps[done].on(menu.top_title())) {
            titles.push_back(menu.top_title());
            sent_ok &= xkeys(steps[done++].keys);
        }
        return passes < 3000;
    };
    testing::internal::CaptureStderr();
    const int status = run.start({"--interp", "--no-sound", "--window",
                                  std::string(QV_BINARY_DIR) + "/tests/game/roms/vf4tuned.zip"},
                                 &h);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(sent_ok);
    std::string seen;
    for (const std::string& t : titles) seen += "[" + t + "] ";
    ASSERT_EQ(done, steps.size()) << seen << "\n" << log;
    EXPECT_NE(log.find("quit from the menu"), std::string::npos) << log;
    const std::string ini = read_text(run.dir / "data" / "looks.ini");
    const std::size_t p1 = ini.find("PLAYER 1"), p2 = ini.find("PLAYER 2");
    ASSERT_NE(p1, std::string::npos) << ini;
    const std::size_t at = ini.find("comment = gg\n", p1);
    ASSERT_NE(at, std::string::npos) << ini;
    EXPECT_TRUE(p2 == std::string::npos || at < p2) << ini;
}

}  // namespace
