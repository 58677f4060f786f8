// Every page of the pause menu reached as a player reaches it (Enter on
// each row from the root page down, every row selected in turn, values
// stepped by Enter), laid out by the document layer at 4:3, 16:9 and 21:9
// windows: each row's words inside the row, no two rows overlapping, the
// panel and what it holds inside the window and centred on it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <cstdlib>
#include <memory>
#include <set>
#include <type_traits>
#include <sstream>
#include <string>
#include <vector>

#include "app/frontend/frontend_start.h"
#include "online/menus/online_page.h"
#include "online/menus/online_starts.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_controls.h"
#include "app/data/rom_folders.h"
#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "game/vf4.h"
#include "tests/support/pause_front.h"
#include "tests/support/test_dir.h"
#include "ui/doc/doc.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace {

struct shape {
    const char* name;
    int w, h;
};
// 4:3, 16:9 and 21:9 windows (the 21:9 one as its 1x window size), and a
// window narrower than any picture shape.
constexpr shape kShapes[] = {{"4:3", 640, 480}, {"16:9", 1280, 720}, {"21:9", 1138, 480}, {"640 x 720", 640, 720}};

// Enter presses on one row before the walk moves on: enough to step the
// switches and short lists through their values.
constexpr int kEnters = 3;
constexpr std::size_t kDeepest = 6;

bool inside(const ui::box& in, const ui::box& b) {
    return b.x >= in.x && b.y >= in.y && b.x + b.w <= in.x + in.w && b.y + b.h <= in.y + in.h;
}
bool overlap(const ui::box& a, const ui::box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
std::string str(const ui::box& b) {
    std::ostringstream o;
    o << b.x << "," << b.y << " " << b.w << "x" << b.h;
    return o.str();
}

struct MenuPageWalk : ::testing::Test {
    TestDir dir;
    ui::game_menu menu;
    bool menu_loaded = menu.init(std::string(QV_SOURCE_DIR) + "/assets");
    // The front end of fakes; its Online page lists two rooms and its
    // starts refuse, so the walk never leaves the machine.
    qv::PauseFront front{menu, dir.str()};
    Settings& s = front.s;
    frontend::MenuFront& f = front.f;
    ui::pause_inputs& in = front.in;
    std::vector<frontend::PadInfo>& pads = front.pads;
    bool& arcade_readable = front.arcade_readable;
    Online& net = front.net;
    std::set<std::string> pages;
    int checks = 0;

    void SetUp() override {
        unsetenv("VF_LANG");
        setenv("OMBREL_NO_TOASTS", "1", 1);
        tr::apply_language(0);
        ASSERT_TRUE(menu_loaded);
    }
    void TearDown() override {
        unsetenv("OMBREL_NO_TOASTS");
        tr::apply_language(0);
    }

    void press(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        menu.handle_event(e);
    }
    int row_count() {
        int n = 0;
        while (menu.page_doc()->element_box("r" + std::to_string(n)))
            ++n;
        return n;
    }
    // The menu opened afresh and Enter pressed on each row of the path;
    // false when it did not lead one page further at each step.
    bool replay(const std::vector<int>& path) {
        menu.close();
        if (net.mode != 0)  // Host by address started: the walk goes on from the browser
            net.stop();
        ui::open_pause_menu(in);
        for (int row : path) {
            const std::size_t depth = menu.stack_count();
            menu.select(row);
            if (menu.selection() != row)
                return false;
            press(SDLK_RETURN);
            if (!menu.is_open() || menu.stack_count() != depth + 1)
                return false;
        }
        return true;
    }
    std::string where(const std::vector<int>& path, const shape& sh) {
        std::string p;
        for (int r : path)
            p += std::to_string(r) + "/";
        return std::string(sh.name) + " page \"" + menu.top_title() + "\" (rows " + p + ") selection " +
               std::to_string(menu.selection());
    }

    // The page as it shows now, at each window shape.
    void check(const std::vector<int>& path) {
        for (const shape& sh : kShapes) {
            menu.set_output_size(sh.w, sh.h);
            const std::string at = where(path, sh);
            ++checks;
            const ui::box window{0, 0, sh.w, sh.h};
            if (menu.page_doc() == menu.screen_doc()) {
                check_screen(at, window);
                continue;
            }
            ui::document& d = *menu.menu_doc();
            auto panel = d.element_box("panel");
            ASSERT_TRUE(panel) << at;
            EXPECT_TRUE(inside(window, *panel)) << at << ": panel " << str(*panel);
            // Centred on the picture, which the front end centres in the window.
            EXPECT_LE(std::abs(2 * panel->x + panel->w - sh.w), 2) << at << ": panel " << str(*panel);
            for (const char* part : {"heading", "title", "status", "help", "prompt"})
                for (const ui::box& b : d.text_boxes(part))
                    EXPECT_TRUE(inside(*panel, b)) << at << ": " << part << " word " << str(b);
            std::vector<ui::box> rows;
            for (int n = 0;; ++n) {
                const std::string id = "r" + std::to_string(n);
                auto row = d.element_box(id);
                if (!row)
                    break;
                EXPECT_TRUE(inside(*panel, *row)) << at << ": row " << n << " " << str(*row);
                for (const ui::box& b : d.text_boxes(id))
                    EXPECT_TRUE(inside(*row, b)) << at << ": row " << n << " " << str(*row) << ", word " << str(b);
                for (std::size_t k = 0; k < rows.size(); ++k)
                    EXPECT_FALSE(overlap(rows[k], *row))
                        << at << ": rows " << k << " " << str(rows[k]) << " and " << n << " " << str(*row);
                rows.push_back(*row);
            }
            EXPECT_FALSE(rows.empty()) << at;
        }
    }

    // A page that builds its whole screen: every word inside the window,
    // each row's words inside the row, no two rows overlapping.
    void check_screen(const std::string& at, const ui::box& window) {
        ui::document& d = *menu.screen_doc();
        for (const ui::box& b : d.text_boxes("screen"))
            EXPECT_TRUE(inside(window, b)) << at << ": word " << str(b);
        std::vector<ui::box> rows;
        for (int n = 0;; ++n) {
            const std::string id = "r" + std::to_string(n);
            if (!d.exists(id)) {
                if (n < 8)  // the browser's rooms follow its eight fixed rows
                    continue;
                break;
            }
            auto row = d.element_box(id);
            if (!row)
                continue;
            EXPECT_TRUE(inside(window, *row)) << at << ": row " << n << " " << str(*row);
            for (const ui::box& b : d.text_boxes(id))
                EXPECT_TRUE(inside(*row, b)) << at << ": row " << n << " " << str(*row) << ", word " << str(b);
            for (std::size_t k = 0; k < rows.size(); ++k)
                EXPECT_FALSE(overlap(rows[k], *row))
                    << at << ": rows " << str(rows[k]) << " and " << n << " " << str(*row);
            rows.push_back(*row);
        }
        EXPECT_FALSE(d.text_boxes("screen").empty()) << at;
    }

    void visit(const std::vector<int>& path) {
        if (!replay(path))
            return;
        pages.insert(menu.top_title());
        const int n = row_count();
        for (int r = 0; r < n; ++r) {
            menu.select(r);
            if (menu.selection() == r)
                check(path);
        }
        for (int r = 0; r < n; ++r) {
            for (int k = 0; k < kEnters; ++k) {
                if (!replay(path))
                    return;
                menu.select(r);
                if (menu.selection() != r)
                    break;
                const std::size_t depth = menu.stack_count();
                press(SDLK_RETURN);
                if (!menu.is_open())
                    break;
                if (menu.stack_count() > depth) {
                    std::vector<int> next = path;
                    next.push_back(r);
                    if (next.size() <= kDeepest)
                        visit(next);
                    break;
                }
                if (menu.stack_count() < depth) {
                    if (menu.stack_count() == depth - 1 && menu.top_title() == "Online" && net.mode != 0)
                        check(path);  // the screen of the start that the page made
                    break;
                }
                check(path);  // the row's new value, or the prompt of a capture
            }
        }
    }
};

// Language names and texts that no other page needs stay English here:
// the Language row is stepped too, and the menu follows it.
TEST_F(MenuPageWalk, EveryPageFitsWithNoPadsAndNoArcadeValues) {
    visit({});
    const std::vector<std::string> titles = {"", "Display", "Picture", "Quality", "Screen filter and colors",
                                             "Sound", "Controls", "Player 1", "Player 2 keyboard",
                                             "Player 1 pad buttons", "Button combinations", "Game", "Version",
                                             "Quit", tr::str(tr::text{tr::P_ARCADE}), "Online", "Your name",
                                             "Create room", "Room name", "Enter code", "More", "Play by address",
                                             "Join by address", "Settings"};
    for (const std::string& title : titles)
        EXPECT_TRUE(pages.count(title)) << "never reached \"" << title << "\"";
    EXPECT_GT(checks, 100);
}

// The Online page's forms that Enter alone does not reach: a listed room's
// page (Tab), a failure, a running start's screen and a held room's page.
TEST_F(MenuPageWalk, TheOnlinePageInEachFormFits) {
    struct form {
        const char* what;
        std::function<void()> set;
    } forms[] = {
        {"the browser", [] {}},
        {"a failure",
         [this] { net.error = tr::make_line("The other player's program is another version, and a reason this long"); }},
        {"a running start", [this] { net.mode = 4; }},
        {"a held room", [this] { net.room2 = std::make_unique<std::remove_reference_t<decltype(*net.room2)>>(); }},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.what);
        f.set();
        menu.close();
        ui::open_pause_menu(in);
        const std::string& m = menu.menu_doc()->markup();
        const std::size_t label = m.find("<span class=\"label\">Online</span>");
        ASSERT_NE(label, std::string::npos);
        menu.select(std::atoi(m.c_str() + m.rfind(" id=\"r", label) + 6));
        press(SDLK_RETURN);
        ASSERT_EQ(menu.top_title(), "Online");
        check({});
        if (std::string(f.what) == "the browser") {
            online_menu::select_room(menu, 2, 1);
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_TAB;
            e.key.keysym.sym = SDLK_TAB;
            menu.handle_event(e);
            ASSERT_EQ(menu.stack_count(), 3u) << "the listed room's page";
            check({0});
        }
        net.error = tr::line{};
        net.mode = 0;
        net.room2.reset();
    }
}

TEST_F(MenuPageWalk, EveryPageFitsWithTwoLongNamedPadsAndArcadeValues) {
    pads = {{"03000000de280000ff11000001000000", "Steam Virtual Gamepad with a very long product name (wired)"},
            {"030000005e0400008e02000010010000", "Xbox 360 Wireless Receiver for Windows, second controller"}};
    arcade_readable = true;
    s.crt_colours = 5;
    visit({});
    EXPECT_GT(checks, 100);
}

}  // namespace
