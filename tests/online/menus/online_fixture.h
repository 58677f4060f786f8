#pragma once
// A menu host over the shipped assets with a root page, an online object
// without a board or a lobby, and the starts the pages call recorded; the
// browser's view state is fresh for every case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/menus/online_page.h"
#include "online/menus/online_pages.h"
#include "online/menus/online_starts.h"
#include "tests/ui/entry/entry_events.h"

namespace online_test {

inline Online::RoomRow room(std::string name, std::string code, std::string host, bool playing = false) {
    Online::RoomRow r;
    r.name = std::move(name);
    r.code = std::move(code);
    r.p1 = std::move(host);
    r.playing = playing;
    return r;
}

inline bool has(const std::string& html, const std::string& part) { return html.find(part) != std::string::npos; }

struct online_pages : ::testing::Test {
    ui::game_menu menu;
    Online online;
    OnlineSettings settings;
    int changes = 0;
    online_menu::changed_fn changed = [this] { ++changes; };
    online_menu::OnlineStarts kept;
    // What the recorded starts were asked, and their answers.
    std::vector<std::string> asked;
    bool answer = true;
    int players = -1;

    // The menu open on its root page alone.
    void root() {
        ui::menu_page p;
        p.title = "root";
        p.rows.resize(1);
        p.rows[0].label = "row";
        menu.close();
        menu.open(p);
    }
    void SetUp() override {
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        root();
        online.log_sink = [](const std::string&) {};
        online_menu::reset_browser_state();
        // A lobby named but no identity: the list is never fetched.
        settings.lobby = "http://127.0.0.1:9";
        settings.name = "JOE";
        online.browse_state = 1;
        kept = online_menu::starts();
        auto& s = online_menu::starts();
        s.find_random = [this](Online& o, OnlineSettings&, tr::line& why) {
            asked.push_back("random");
            if (answer)
                o.mode = 2, o.quick_match = true;
            else
                why = tr::make_line("no pool");
            return answer;
        };
        s.random_count = [this](Online&, OnlineSettings&) { return players; };
        s.room2_join_code = [this](Online&, OnlineSettings&, const std::string& code, tr::line& why, bool) {
            asked.push_back("room2 " + code);
            if (!answer)
                why = tr::make_line("no room " + code);
            return answer;
        };
        s.watch_code = [this](Online& o, OnlineSettings&, const std::string& code, tr::line& why) {
            asked.push_back("watch " + code);
            if (answer)
                o.mode = 4;
            else
                why = tr::make_line("no match " + code);
            return answer;
        };
        s.join_code = [this](Online& o, OnlineSettings&, const std::string& code, tr::line& why, bool) {
            asked.push_back("join " + code);
            if (answer)
                o.mode = 2, o.lobby_matched = true;
            else
                why = tr::make_line("no host " + code);
            return answer;
        };
    }
    void TearDown() override { online_menu::starts() = kept; }

    ui::menu_page build() { return online_menu::page(online, settings, menu, changed); }
    void open() { menu.push(build()); }
    void send(const SDL_Event& e) { menu.handle_event(e); }
    void key(SDL_Scancode sc, SDL_Keycode sym = 0) { send(entry_test::key(sc, sym)); }
    void pad(SDL_GameControllerButton b) { send(entry_test::button(b)); }
    // The row's action the way the menu runs it: the pad's A, which no
    // page's hook takes.
    void press(int row) {
        menu.select(row);
        pad(SDL_CONTROLLER_BUTTON_A);
    }
    std::string screen() { return menu.screen_doc()->markup(); }
    std::string rows_markup() { return menu.menu_doc()->markup(); }
};

}  // namespace online_test
