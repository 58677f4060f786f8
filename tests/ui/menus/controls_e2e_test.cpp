// The Controls pages in the running front end: a key and a pad button
// bound from the menu move the game at once, and settings.ini keeps them.
// Passes and fields are counted, never time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

constexpr uint32_t kIdle = 0xFFC04020u;   // the demo strip with nothing held
constexpr uint32_t kPunch = 0xFF02A0E0u;  // and with punch held

void push_scancode(Uint32 type, SDL_Scancode sc) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    SDL_PushEvent(&e);
}

void downs(int n) {
    for (int i = 0; i < n; ++i) push_key(SDLK_DOWN);
}

// The dummy window never has focus: the run lets pads report anyway.
qv::DemoRun fresh_run(const char* name) {
    qv::DemoRun run("controls-inproc", name);
    setenv("OMBREL_NO_TOASTS", "1", 1);
    unsetenv("VF_LANG");
    return run;
}

int run_demo(qv::DemoRun& run, frontend::TestHooks& hooks) {
    return run.start({"--interp", "--no-sound", "--window", QV_DEMO_SET}, &hooks);
}

// A virtual gamepad with a hat and 15 buttons. With no vendor SDL 2.26
// puts the name in the GUID and then matches no added mapping to it.
SDL_Joystick* attach_pad() {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = 6;
    d.nbuttons = 15;
    d.nhats = 1;
    d.name = "Stick";
    d.vendor_id = 0x1234;
    d.product_id = 0x5678;
    const int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index >= 0 ? SDL_JoystickOpen(index) : nullptr;
}

// From the root page (Resume, Display, Sound, Game, Progress, Arcade
// settings, Controls): Controls, then Player 1.
void open_player_1() {
    downs(7);
    push_key(SDLK_RETURN);
    push_key(SDLK_RETURN);
}

std::string settings_ini(const fs::path& dir) {
    std::ifstream in(dir / "data" / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ControlsRun, AKeyAndAPadButtonBoundInTheMenuPunchAtOnce) {
    qv::DemoRun run = fresh_run("keys-and-buttons");
    const fs::path dir = run.dir;

    int step = 0;
    uint64_t passes = 0;
    SDL_Joystick* pad = nullptr;
    std::vector<std::string> seen;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (!pad) {
            pad = attach_pad();
            return pad != nullptr;
        }
        if (step == 0 && fields >= 6 && centre == kIdle) {
            push_key(SDLK_ESCAPE);
            step = 1;
        } else if (step == 1 && menu.is_open()) {
            open_player_1();
            downs(1);
            push_key(SDLK_RETURN);  // Keyboard
            downs(5);
            push_key(SDLK_RETURN);  // Punch: waits for a key
            push_key(SDLK_q);
            step = 2;
        } else if (step == 2 && menu.top_title() == "Player 1 keyboard" && !menu.capture_active()) {
            seen.push_back(menu.top_title());
            push_key(SDLK_BACKSPACE);  // the player's page, Keyboard selected
            downs(2);
            push_key(SDLK_RETURN);  // Pad buttons
            downs(1);
            push_key(SDLK_RETURN);  // Punch: waits for a button
            step = 3;
        } else if (step == 3 && menu.top_title() == "Player 1 pad buttons" && menu.capture_active()) {
            seen.push_back(menu.top_title());
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);  // north
            step = 4;
        } else if (step == 4 && !menu.capture_active()) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 0);
            menu.close();
            step = 5;
        } else if (step == 5 && centre == kIdle) {
            push_scancode(SDL_KEYDOWN, SDL_SCANCODE_Q);
            step = 6;
        } else if (step == 6 && centre == kPunch) {
            push_scancode(SDL_KEYUP, SDL_SCANCODE_Q);
            step = 7;
        } else if (step == 7 && centre == kIdle) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 1);
            step = 8;
        } else if (step == 8 && centre == kPunch) {
            SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_Y, 0);
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            step = 9;
        }
        return passes < 3000;
    };
    ASSERT_EQ(run_demo(run, hooks), 0);
    if (pad) SDL_JoystickClose(pad);
    EXPECT_EQ(step, 9);
    EXPECT_EQ(seen, (std::vector<std::string>{"Player 1 keyboard", "Player 1 pad buttons"}));
    const std::string ini = settings_ini(dir);
    EXPECT_NE(ini.find("p1_key_punch = Q\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("p1_pad_punch = y\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("p1_pad_guard = x\n"), std::string::npos) << ini;
}

TEST(ControlsRun, ButtonsSetUpFromTheMenuPlayAtOnce) {
    qv::DemoRun run = fresh_run("setup");
    const fs::path dir = run.dir;
    int step = 0, given = 0;
    uint64_t passes = 0;
    SDL_Joystick* pad = nullptr;
    frontend::TestHooks hooks;
    hooks.each_menu_pass = [&](uint64_t fields, uint32_t centre, uint32_t, ui::game_menu& menu) {
        ++passes;
        if (!pad) {
            pad = attach_pad();
            return pad != nullptr;
        }
        if (step == 0 && fields >= 6 && centre == kIdle) {
            push_key(SDLK_ESCAPE);
            step = 1;
        } else if (step == 1 && menu.is_open()) {
            open_player_1();
            downs(5);
            push_key(SDLK_RETURN);  // Set up buttons
            step = 2;
        } else if (step == 2 && menu.capture_active()) {
            // Buttons 0 to 8 for the nine steps, each let go in the next pass.
            if (given % 2 == 0)
                SDL_JoystickSetVirtualButton(pad, given / 2, 1);
            else
                SDL_JoystickSetVirtualButton(pad, given / 2, 0);
            ++given;
        } else if (step == 2 && given == 17) {
            SDL_JoystickSetVirtualButton(pad, 8, 0);  // the set-up ended on the press
            menu.close();
            step = 3;
        } else if (step == 3 && centre == kIdle) {
            SDL_JoystickSetVirtualButton(pad, 5, 1);  // Punch's step: south now
            step = 4;
        } else if (step == 4 && centre == kPunch) {
            SDL_JoystickSetVirtualButton(pad, 5, 0);
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            step = 5;
        }
        return passes < 3000;
    };
    ASSERT_EQ(run_demo(run, hooks), 0);
    if (pad) SDL_JoystickClose(pad);
    EXPECT_EQ(step, 5);
    EXPECT_EQ(given, 17);
    const std::string ini = settings_ini(dir);
    EXPECT_NE(ini.find(",Stick,dpup:b0,dpdown:b1,dpleft:b2,dpright:b3,x:b4,a:b5,b:b6,start:b7,back:b8,"),
              std::string::npos)
        << ini;
    EXPECT_NE(ini.find("\npad_mapping = "), std::string::npos) << ini;
}

}  // namespace
