// The screens in this process, under SDL's dummy video driver, against the
// lobby stand-in on 127.0.0.1 with two online objects on fake games: a
// quick match from SEARCH to the fight, a code the stand-in does not know
// and TRY AGAIN, and PLAY AGAIN after the other player left.
#include "online/menus/online_page.h"
#include "online/menus/online_starts.h"
#include "tests/online/lobby_rig.h"
#include "tests/ui/entry/entry_events.h"

namespace qv::online_test {
namespace {

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// Reads the strip's states from the markup in document order. The class value starts 12 characters
// into each match, just after the opening quote. The search also hits longer class names that
// begin with st, and the exact comparison drops those. Cutting three characters turns "st now"
// into "now"; a bare "st" is reported as pending.
std::vector<std::string> step_states(const std::string& html) {
    std::vector<std::string> out;
    for (std::size_t at = html.find("<div class=\"st"); at != std::string::npos;
         at = html.find("<div class=\"st", at + 1)) {
        const std::size_t end = html.find('"', at + 12);
        const std::string cls = html.substr(at + 12, end - at - 12);
        if (cls == "st" || cls == "st now" || cls == "st done" || cls == "st bad")
            out.push_back(cls == "st" ? "pending" : cls.substr(3));
    }
    return out;
}

// Player A's menu on the Online page, kept current the way the online
// driver keeps it: a new page when the mode changes, the markup rebuilt
// while the attempt runs.
struct Screens : LobbyTest {
    Player a{11}, b{23};
    OnlineSettings sa = lobby_settings(lobby, "AAA"), sb = lobby_settings(lobby, "BBB");
    ui::game_menu menu;
    // No online mode here is -1, so the first upkeep replaces the top page. A test that pushed its
    // own page sets this to the current mode first, and upkeep then only refreshes that page.
    int last_mode = -1;
    std::vector<std::vector<std::string>> seen;  // the strips A's screen showed, in order

    void SetUp() override {
        // The table of starts is shared and can be overwritten, so the default ones are put back
        // to make a pressed row reach the real online object.
        online_menu::starts() = online_menu::default_starts();
        ASSERT_TRUE(lobby.ok());
        ASSERT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        ui::menu_page root;
        root.title = "root";
        root.rows.resize(1);
        menu.open(root);
    }
    void TearDown() override {
        a.online.stop();
        b.online.stop();
        LobbyTest::TearDown();
    }
    ui::menu_page page() { return online_menu::page(a.online, sa, menu, [] {}); }
    std::string screen() { return menu.screen_doc()->markup(); }
    // Goes through the menu's event handling with a controller button, so the row's own action
    // runs as it would for a player.
    void press(int row) {
        menu.select(row);
        menu.handle_event(entry_test::button(SDL_CONTROLLER_BUTTON_A));
    }
    // Replaces the page only on a mode change and otherwise refreshes it. The strip is recorded
    // only when it differs from the last one, so seen holds the transitions and not one entry per
    // pass; screens without a strip add nothing.
    void upkeep() {
        if (a.online.mode != last_mode) {
            last_mode = a.online.mode;
            menu.replace(page(), -1);
        } else {
            menu.refresh();
        }
        auto s = step_states(screen());
        if (!s.empty() && (seen.empty() || seen.back() != s))
            seen.push_back(s);
    }
    // One pass is 2 ms of virtual time for both players, then A's menu. Each player ticks before
    // its field is considered, so a match that begins in the tick can step in the same pass.
    void pass() {
        net::virtual_now_ms += 2;
        for (Player* p : {&a, &b}) {
            p->online.tick(net::virtual_now_ms);
            if (p->online.mode == 3 && net::virtual_now_ms >= p->next_due) {
                // Keeps the field schedule but caps the backlog at 100 ms: with a field due at
                // 1000 and the clock at 1500, the next is due at 1400, not 1017.384.
                p->next_due = std::max(p->next_due + 17.384, net::virtual_now_ms - 100);
                p->online.step(p->next_word());
            } else if (p->online.mode != 3) {
                // Outside a match the due time follows the clock, so a new match starts with no
                // fields owed.
                p->next_due = net::virtual_now_ms;
            }
        }
        upkeep();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    // The bound is wall time, not virtual time. The condition is tested before the first pass, so
    // one that already holds moves no clock.
    template <typename Cond>
    bool until(Cond cond, int bound_ms = 30000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pass();
        }
        return true;
    }
    bool playing(const Player& p) { return p.online.mode == 3 && p.online.session && p.online.session->frame >= 60; }
};

using ScreensRun = Screens;

TEST_F(ScreensRun, AQuickMatchGoesFromSearchToTheFight) {
    tr::line why;
    ASSERT_TRUE(online_menu::starts().find_random(a.online, sa, why));
    menu.push(page());
    last_mode = a.online.mode;
    upkeep();
    ASSERT_TRUE(has(screen(), "FINDING AN OPPONENT"));
    // B starts only once A holds a ticket, which makes A the one already waiting.
    ASSERT_TRUE(until([&] { return !a.online.random_ticket.empty(); }));
    ASSERT_TRUE(b.online.find_random(sb, why));
    ASSERT_TRUE(until([&] { return playing(a) && playing(b); }));
    using v = std::vector<std::string>;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), (v{"now", "pending", "pending", "pending"}));
    EXPECT_NE(std::find(seen.begin(), seen.end(), v{"done", "done", "now", "pending"}), seen.end());
    // The strip never went back on its way.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(std::count(seen[i].begin(), seen[i].end(), "done"),
                  std::count(seen[i - 1].begin(), seen[i - 1].end(), "done"));
    // Once the game began between the two the screen's strip reads FIGHT.
    a.online.mode = 2;
    EXPECT_EQ(step_states(page().render(0, false)), (v{"done", "done", "done", "now"}));
    a.online.mode = 3;
}

TEST_F(ScreensRun, ACodeTheLobbyRefusesShowsTheFailureAndTryAgainJoinsAgain) {
    tr::line why;
    // The start itself succeeds. The refusal arrives later and shows as the mode falling back to
    // 0.
    ASSERT_TRUE(online_menu::starts().join_code(a.online, sa, "ZZZZZZ", why, false));
    menu.push(page());
    last_mode = a.online.mode;
    ASSERT_TRUE(until([&] { return a.online.mode == 0; }));
    upkeep();
    const std::string h = screen();
    ASSERT_TRUE(has(h, "COULDN'T CONNECT")) << h;
    EXPECT_EQ(step_states(h), (std::vector<std::string>{"done", "bad", "pending", "pending"}));
    EXPECT_TRUE(has(h, "check.bmp"));
    EXPECT_TRUE(has(h, "to room ZZZ-ZZZ"));
    // Counts A's log lines for this room, so a second line proves that the press began a new join
    // with the same code.
    const auto joins = [&] {
        int n = 0;
        for (const auto& l : a.lines)
            n += has(l, "joining room ZZZ-ZZZ");
        return n;
    };
    EXPECT_EQ(joins(), 1);
    press(0);
    EXPECT_EQ(joins(), 2);
    EXPECT_EQ(a.online.mode, 2);
    EXPECT_TRUE(has(screen(), "JOINING ZZZ-ZZZ"));
}

TEST_F(ScreensRun, AfterThePeerLeftPlayAgainHostsTheSameCode) {
    tr::line why;
    // A quick match: the one that waited longer hosts, on the pair's code.
    ASSERT_TRUE(a.online.find_random(sa, why));
    ASSERT_TRUE(until([&] { return !a.online.random_ticket.empty(); }));
    ASSERT_TRUE(b.online.find_random(sb, why));
    ASSERT_TRUE(until([&] { return playing(a) && playing(b); }));
    ASSERT_TRUE(a.online.is_host);
    // Copied now, because the online object's own code may change once the match is over and a new
    // start runs.
    const std::string code = a.online.room_code;
    ASSERT_TRUE(is_room_code(code));
    b.online.stop();
    ASSERT_TRUE(until([&] { return a.online.mode != 3 && a.online.last_match.valid; }));
    menu.push(page());
    last_mode = a.online.mode;
    ASSERT_TRUE(has(screen(), "PLAY AGAIN")) << screen();
    EXPECT_TRUE(has(screen(), "NEW OPPONENT"));
    EXPECT_TRUE(has(screen(), "Play again keeps your room code: BBB joins it again")) << screen();
    press(0);
    EXPECT_EQ(a.online.mode, 1);
    EXPECT_EQ(a.online.wanted_code, code);
    EXPECT_TRUE(has(screen(), "YOUR ROOM CODE"));
    // The wanted code is only what the start asked for; the room code is compared after the lobby
    // exchange has moved on.
    ASSERT_TRUE(until([&] { return a.online.lobby_phase == 3; }));
    EXPECT_EQ(a.online.room_code, code);
}

}  // namespace
}  // namespace qv::online_test
