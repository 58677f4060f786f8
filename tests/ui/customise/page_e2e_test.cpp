// The customise page in the running front end under SDL's dummy video
// driver on the preview's stand-in set: opened from the root page, the
// fighter and stage keys, a random look, a share code copied and pasted
// (kept off the system clipboard), and looks.ini written at quit.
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
#include "ui/customise/page.h"
#include "ui/menu.h"

namespace {

namespace fs = std::filesystem;

// Pushes a press and a release with the modifier written into the event. SDL_PushEvent copies the
// event but leaves SDL's keyboard state alone, so SDL_GetModState would not report the modifier.
void key_with(SDL_Keycode k, Uint16 mod) {
    for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = k;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(k);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

// A file that can't be opened reads as an empty string; the test then fails where it looks for the
// profile block.
std::string read_text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the front end in this process and drives it from a callback on each menu pass. One step is
// tried per pass: its ready() looks at page or menu state, and its act() pushes the keys whose
// effect the next step waits for. The results are checked after the run has returned.
TEST(CustomisePageRun, OpensFromTheRootAndSavesTheLookAtQuit) {
    qv::DemoRun run("customise", "page");
    fs::create_directories(run.dir / "data");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // run starts.
    std::ofstream(run.dir / "data" / "settings.ini") << "update_check = 0\n";
    setenv("OMBREL_HIDDEN", "1", 1);
    unsetenv("OMBREL_NO_TOASTS");
    unsetenv("VF_LANG");
    // A fixed seed makes R draw the same look on each run, which the check for a colour in
    // looks.ini needs. The fighter position and the pasteboard are globals that the steps wait on;
    // values left by an earlier test could make a step ready too soon.
    customise::seed_rng(11);
    customise::fighter_pos = 0;
    customise::pasteboard.clear();

    // Each step waits for the pass after the last one's keys were read.
    struct Step {
        std::function<bool(ui::game_menu&)> ready;
        std::function<void(ui::game_menu&)> act;
    };
    std::vector<std::string> seen;
    double share_left = 0, paste_left = 0;
    std::string code;
    const std::vector<Step> steps = {
        {[](ui::game_menu& m) { return m.is_open(); },
         [](ui::game_menu&) {
             // Four rows down the root page and Return. The next step waits for the title of the
             // page this opens.
             for (SDL_Keycode k : {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_RETURN})
                 qv::push_key(k);
         }},
        {[](ui::game_menu& m) { return m.top_title() == "Customize"; },
         [&](ui::game_menu&) {
             seen.push_back("page");
             qv::push_key(SDLK_e);
         }},
        {[](ui::game_menu&) { return customise::fighter_pos == 1; },
         [&](ui::game_menu&) {
             seen.push_back("E");
             qv::push_key(SDLK_q);
         }},
        {[](ui::game_menu&) { return customise::fighter_pos == 0; },
         [&](ui::game_menu&) {
             seen.push_back("Q");
             // Queued in one go, and SDL keeps their order, so the code is copied after the random
             // look is drawn.
             qv::push_key(SDLK_TAB);
             qv::push_key(SDLK_r);
             key_with(SDLK_c, KMOD_LCTRL);
         }},
        {[](ui::game_menu&) { return !customise::pasteboard.empty(); },
         [&](ui::game_menu& m) {
             seen.push_back("copied");
             code = customise::pasteboard;
             share_left = m.toast_seconds_left();
             key_with(SDLK_v, KMOD_LCTRL);
         }},
        {[&](ui::game_menu& m) { return m.toast_seconds_left() < share_left - 0.9; },
         [&](ui::game_menu& m) {
             // The paste is noticed by its toast: the shorter one replaces the share code's, and
             // the time left drops from about 4 s to about 3 s, past the margin of 0.9.
             seen.push_back("pasted");
             paste_left = m.toast_seconds_left();
             // One Escape leaves the customise page, the other closes the menu.
             qv::push_key(SDLK_ESCAPE);
             qv::push_key(SDLK_ESCAPE);
         }},
    };
    size_t done = 0;
    uint64_t passes = 0;
    bool opened = false;
    int closed_passes = 0;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (!opened) {
            // Escape waits until six fields have passed; the first step then waits for the menu it
            // opens.
            if (fields >= 6) {
                qv::push_key(SDLK_ESCAPE);
                opened = true;
            }
        } else if (done < steps.size()) {
            if (steps[done].ready(menu))
                steps[done++].act(menu);
        } else if (!menu.is_open() && ++closed_passes == 10) {
            // The counter equals 10 on a single pass, so one quit event is pushed, ten passes with
            // the menu closed after the last step.
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
        }
        // Turns false at the 4000th pass, so that a step which never becomes ready can't hold the
        // test for good. The check of done then shows how far it got.
        return passes < 4000;
    };
    const std::string zip = std::string(QV_PREVIEW_ROMS) + "/vf4evoct.zip";
    ASSERT_EQ(run.start({"--interp", "--no-sound", "--window", zip}, &hooks), 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"page", "E", "Q", "copied", "pasted"}));
    EXPECT_EQ(done, steps.size());
    // The share code's toast stays 4 s, the paste's 3 s.
    EXPECT_GT(share_left, 3.0);
    EXPECT_GT(paste_left, 2.0);
    EXPECT_LE(paste_left, 3.0);
    EXPECT_EQ(code.substr(0, 3), "AK-");

    // PLAYER 1's block holds a slot line for fighter 0 with a colour.
    const std::string ini = read_text(run.dir / "data" / "looks.ini");
    const size_t block = ini.find("profile = PLAYER 1");
    ASSERT_NE(block, std::string::npos) << ini;
    const size_t next = ini.find("\nprofile = ", block + 1);
    // Cuts the text at the next profile line, or at the end of the file if this is the last one,
    // so another profile's slots can't satisfy the check.
    std::istringstream lines(ini.substr(block, next == std::string::npos ? std::string::npos : next - block));
    bool coloured = false;
    for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 tests the start of the line. The blank after the 0 belongs to the
        // match: it ends the fighter's number.
        if (line.rfind("slot = 0 ", 0) != 0)
            continue;
        // Drops the seven characters of "slot = ". What remains is fighter, slot, four items and
        // four colours.
        std::istringstream v(line.substr(7));
        int f = -1, slot = -1;
        unsigned items[4], colours[4];
        v >> f >> slot >> items[0] >> items[1] >> items[2] >> items[3] >> colours[0] >> colours[1] >> colours[2] >>
            colours[3];
        coloured = coloured || colours[0] + colours[1] + colours[2] + colours[3] > 0;
    }
    EXPECT_TRUE(coloured) << ini;
}

}  // namespace
