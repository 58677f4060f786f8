// The room page in one process over the lobby stand-in's table, with three
// members: A creates the room and B sits down with it; C's page goes from
// entering to its place in the line, where WATCH watches the table, to its
// call once B leaves (GET READY counting down) and to the table after
// READY NOW. A rule changed on A's settings page reaches C, and A's Close
// puts everyone out.
#include <regex>

#include "tests/online/menus/room2_fixture.h"
#include "tests/online/rooms2/table_three.h"
#include "tests/support/lobby_process.h"

namespace {

using online_test::has;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

// One member's menu host, open on its root page and then its Online page,
// kept current the way the online driver keeps it: the page built again
// whenever the room's revision or the watching mode moves while a page
// titled Online is on top.
struct Screen {
    ui::game_menu menu;
    Online& online;
    OnlineSettings settings;
    std::int32_t seen = -1;

    explicit Screen(Online& o) : online(o) {
        EXPECT_TRUE(menu.init(std::string(QV_SOURCE_DIR) + "/assets"));
        settings = o.settings;
        menu.set_output_size(1280, 720);
    }
    ui::menu_page page() { return online_menu::page(online, settings, menu, [] {}); }
    void open() {
        ui::menu_page root;
        root.title = "root";
        root.rows.resize(1);
        menu.close();
        menu.open(root);
        menu.push(page());
        seen = key();
    }
    std::int32_t key() const {
        return !online.room2 ? 0 : online.room2->view_version * 4 + (online.mode == 4 ? 3 : 1);
    }
    void upkeep() {
        if (menu.is_open() && menu.top_title() == "Online" && key() != seen) {
            seen = key();
            menu.replace(page(), -1);
        }
    }
    std::string markup() { return menu.is_open() && menu.screen_doc() ? menu.screen_doc()->markup() : ""; }
    std::vector<std::string> labels() { return qv::labels(page()); }
    void press(const std::string& label) {
        const ui::menu_page p = page();
        for (std::size_t i = 0; i < p.rows.size(); ++i)
            if (p.rows[i].label == label) {
                menu.select(static_cast<int>(i));
                menu.handle_event(entry_test::button(SDL_CONTROLLER_BUTTON_A));
                return;
            }
        ADD_FAILURE() << "no row " << label;
    }
};

int get_ready_seconds(const std::string& markup) {
    std::smatch m;
    static const std::regex re("GET READY \xE2\x80\x94 ([0-9]+)");
    return std::regex_search(markup, m, re) ? std::stoi(m[1]) : -1;
}

bool message_said(const Online& o, const std::string& text) {
    for (const Online::Message& m : o.messages)
        if (m.kind == 6 && tr::render(m.line, 0) == text)
            return true;
    return false;
}

TEST(RoomPageRun, ThreeMembersThroughTheirPages) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/table", "{\"on\":true}").status, 200);
    {
        qvtest::Three t(lobby.base());
        // C answers its call on its page.
        t.c.o.room2_test_key.clear();
        Screen a(t.a.o), c(t.c.o);
        auto run_until = [&](auto cond, int bound_ms = 30000) {
            return t.run_until(
                [&] {
                    a.upkeep();
                    c.upkeep();
                    return cond();
                },
                bound_ms);
        };
        tr::line why;

        ASSERT_TRUE(t.a.o.room2_enter(t.a.o.settings, {}, true, why));
        a.open();
        ASSERT_TRUE(run_until([&] { return t.a.o.room2->has_state; })) << t.all();
        const std::string code = t.a.o.room2->code;
        EXPECT_TRUE(has(a.markup(), "<div class=\"r2chip\">AT THE TABLE</div>")) << a.markup();
        EXPECT_EQ(a.labels(), (std::vector<std::string>{"READY: ON", "Copy code", "ROOM SETTINGS", "LEAVE ROOM"}));

        ASSERT_TRUE(t.b.o.room2_join_code(t.b.o.settings, code, why, false));
        ASSERT_TRUE(run_until([&] { return t.a.o.mode == 3 && t.b.o.mode == 3; })) << t.all();
        ASSERT_TRUE(run_until([&] {
            return has(a.markup(), "<div class=\"r2sn\">ANN</div>") && has(a.markup(), "<div class=\"r2sn\">BOB</div>");
        })) << a.markup();

        // C enters: first the entering form, then its place in the line.
        ASSERT_TRUE(t.c.o.room2_join_code(t.c.o.settings, code, why, false));
        c.open();
        EXPECT_TRUE(has(c.markup(), "Entering the room...")) << c.markup();
        EXPECT_EQ(c.labels(), std::vector<std::string>{"LEAVE ROOM"});
        ASSERT_TRUE(run_until([&] { return has(c.markup(), "IN LINE: #1 \xC2\xB7 READY"); })) << t.all();
        EXPECT_TRUE(has(c.markup(), "<div class=\"r2row me\"><div class=\"r2n\">1</div>")) << c.markup();
        EXPECT_EQ(c.labels(), (std::vector<std::string>{"READY: ON", "WATCH", "LEAVE LINE", "LEAVE ROOM"}));
        EXPECT_TRUE(run_until([&] { return has(a.markup(), "<div class=\"r2nm\">CAROL</div>"); })) << a.markup();

        // WATCH watches the table's match and closes the menu.
        c.press("WATCH");
        EXPECT_FALSE(c.menu.is_open());
        EXPECT_EQ(t.c.o.mode, 4);
        EXPECT_TRUE(t.c.logged("online: watching ")) << t.c.all();
        c.open();

        // B leaves: C is called, its GET READY counting down.
        t.b.o.room2_leave();
        ASSERT_TRUE(run_until([&] { return t.c.o.room2->called; })) << t.all();
        ASSERT_TRUE(run_until([&] { return get_ready_seconds(c.markup()) > 0; })) << c.markup();
        EXPECT_EQ(c.labels()[0], "READY NOW");
        EXPECT_EQ(c.menu.selection(), 0);
        const int first = get_ready_seconds(c.markup());
        const double called_at = t.c.o.now_ms;
        ASSERT_TRUE(run_until([&] {
            c.menu.refresh();
            return t.c.o.now_ms - called_at > 2100;
        }));
        EXPECT_LT(get_ready_seconds(c.markup()), first)
            << (t.c.o.room2->call_deadline - t.c.o.now_ms) << " " << (t.c.o.now_ms - called_at);

        // READY NOW: C sits down with A.
        c.press("READY NOW");
        EXPECT_TRUE(t.c.o.room2->start_pressed);
        ASSERT_TRUE(run_until([&] { return t.c.o.room2->seated && t.c.o.mode == 3; })) << t.all();
        ASSERT_TRUE(run_until([&] { return has(c.markup(), "<div class=\"r2chip\">AT THE TABLE</div>"); }))
            << c.markup();
        EXPECT_TRUE(t.c.logged("Rooms 2: at the table with ANN")) << t.c.all();

        // A rule from A's settings page reaches C's room.
        a.press("ROOM SETTINGS");
        ASSERT_EQ(a.menu.top_title(), "Room settings");
        const bool dural = t.c.o.room2->has_rules && t.c.o.room2->rule_dural;
        a.menu.select(1);
        a.menu.handle_event(entry_test::key(SDL_SCANCODE_RIGHT, SDLK_RIGHT));
        EXPECT_EQ(t.a.o.room2->rule_dural, !dural);
        ASSERT_TRUE(run_until([&] { return t.c.o.room2->has_rules && t.c.o.room2->rule_dural == !dural; }))
            << t.all();

        // Close: everyone out, told so.
        a.menu.select(6);
        a.menu.handle_event(entry_test::button(SDL_CONTROLLER_BUTTON_A));
        EXPECT_EQ(t.a.o.room2, nullptr);
        EXPECT_EQ(a.menu.top_title(), "Online");
        EXPECT_EQ(a.menu.stack_count(), 2u);
        EXPECT_TRUE(message_said(t.a.o, "The room was closed."));
        ASSERT_TRUE(run_until([&] { return !t.c.o.room2; })) << t.all();
        EXPECT_TRUE(message_said(t.c.o, "The room was closed.")) << t.c.all();
        EXPECT_TRUE(run_until([&] { return has(c.markup(), "QUICK MATCH"); }));
        t.a.tick(20);
        t.c.tick(20);
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
