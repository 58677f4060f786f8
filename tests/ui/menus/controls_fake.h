/*
 * Wires a real menu and a plain Settings to front-end callbacks that read the fixture's own
 * fields, so a test can steer the Controls pages without a device. A test sets those fields, works
 * a row or sends the menu an event, then reads back the settings, the counters and the menu's
 * markup. The SDL events are built by hand and go straight to the menu, not through SDL's queue.
 */
#pragma once
// A fake front end for the Controls pages: pads that are "connected" and
// "open" by the test's say, and counts of what the pages ask of it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/menus/game_menus_controls.h"
#include "app/settings/settings.h"
#include "tests/support/menu_rows.h"
#include "ui/doc/doc.h"
#include "ui/tr.h"

namespace qv {

struct controls_fake : ::testing::Test {
    ui::game_menu menu;
    Settings s;
    bool changed = false;
    frontend::MenuFront f;
    frontend::ControlsFront c;
    std::vector<frontend::PadInfo> connected;
    std::array<std::optional<frontend::PadInfo>, 2> open;
    std::array<int, 2> devices{-1, -1};
    int assigns = 0, swaps = 0;
    // The menu's clock reads this, so time stands still until a test moves it.
    double now_s = 100;

    void SetUp() override {
        tr::apply_language(0);
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        menu.clock = [this] { return now_s; };
        f.menu = &menu;
        f.s = &s;
        f.settings_changed = &changed;
        f.controls = &c;
        // The callbacks read the fields when called, so a test may change them after SetUp or
        // after a page is built.
        c.connected = [this] { return connected; };
        c.open_pad = [this](int p) { return open[size_t(p)]; };
        c.device_index = [this](int p) { return devices[size_t(p)]; };
        c.assign_gamepads = [this] { ++assigns; };
        c.swap_open_pads = [this] {
            ++swaps;
            std::swap(open[0], open[1]);
        };
    }
    static ui::menu_item& row(ui::menu_page& p, const std::string& label) { return qv::row(p, label); }
    static std::vector<std::string> labels(const ui::menu_page& p) { return qv::labels(p); }
    // The toast showing now ("" for none) and its seconds.
    std::string toast() const {
        if (!menu.toast_showing())
            return "";
        const std::string& m = const_cast<ui::game_menu&>(menu).overlay_doc()->markup();
        const std::size_t at = m.find("id=\"toast\"");
        // The text lies between the end of the toast's tag and the next opening bracket, still in
        // its escaped form.
        const std::size_t open_end = m.find('>', at), close = m.find('<', open_end);
        return m.substr(open_end + 1, close - open_end - 1);
    }
    bool prompt_shows(const std::string& text) {
        return menu.menu_doc()->markup().find(ui::html_escape(text)) != std::string::npos;
    }
    static SDL_Event key(SDL_Scancode sc) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        switch (sc) {
        case SDL_SCANCODE_ESCAPE: e.key.keysym.sym = SDLK_ESCAPE; break;
        case SDL_SCANCODE_RETURN: e.key.keysym.sym = SDLK_RETURN; break;
        case SDL_SCANCODE_DELETE: e.key.keysym.sym = SDLK_DELETE; break;
        case SDL_SCANCODE_BACKSPACE: e.key.keysym.sym = SDLK_BACKSPACE; break;
        // This sets SDL's scancode bit, so Q gives 0x40000014 and not SDLK_q; the four keys above
        // have plain character codes and need their own cases.
        default: e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(sc); break;
        }
        return e;
    }
    static SDL_Event button(int b) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERBUTTONDOWN;
        e.cbutton.button = Uint8(b);
        return e;
    }
    static SDL_Event axis(int a, int v) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.axis = Uint8(a);
        e.caxis.value = Sint16(v);
        return e;
    }
};

}  // namespace qv
