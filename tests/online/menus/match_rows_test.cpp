// The pause menu's match rows: which rows each online state gets on the root
// page, the Playing row's value, and what Room, Stop watching, Play next and
// Leave the match do.
#include "online/menus/match_rows.h"
#include "tests/online/menus/online_fixture.h"
#include "ui/menus/pause_menu.h"

namespace {

using namespace online_test;
using entry_test::video;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new video);

// A link that keeps nothing: the session's farewell goes nowhere.
struct SilentLink : vfnet::Link {
    // Counts what the session sends, so a test can tell whether a farewell went out.
    int sent = 0;
    void send(const void*, int) override { ++sent; }
    bool receive(std::vector<unsigned char>&) override { return false; }
    void settle() override {}
};

struct MatchRows : online_pages {
    SilentLink link;

    ui::pause_inputs inputs() {
        ui::pause_inputs in;
        in.menu = &menu;
        // Mode 0 is passed as an online match too; the case of the session's game with nothing
        // running expects the playing rows from it.
        in.online_match = online.mode == 3 || online.mode == 0;
        in.watching = online.mode == 4;
        in.display_page = [] { return ui::menu_page{}; };
        in.sound_page = [] { return ui::menu_page{}; };
        in.controls_page = [] { return ui::menu_page{}; };
        // The rows are appended when the root page is built, from the state online has at that
        // moment, so a test sets mode and room before open_root().
        in.match_rows = [this](std::vector<ui::menu_item>& rows) {
            online_menu::match_rows(online, settings, menu, changed, rows);
        };
        return in;
    }
    ui::menu_page root_page() { return ui::root_page(inputs()); }
    void open_root() {
        menu.close();
        menu.open(root_page());
    }
    std::vector<std::string> labels(const ui::menu_page& p) {
        std::vector<std::string> out;
        for (const ui::menu_item& it : p.rows)
            out.push_back(it.label);
        return out;
    }
    std::string help_of(const ui::menu_page& p, const std::string& label) {
        for (const ui::menu_item& it : p.rows)
            if (it.label == label)
                return it.help;
        // A non-fatal failure, because the fatal gtest macros need a function that returns void.
        ADD_FAILURE() << "no row " << label;
        return {};
    }
    void enter_room() {
        // Having a Room2Record at all is what counts as being in a room; leaving drops it.
        online.room2 = std::make_unique<Room2Record>();
        online.room2->code = "ABCDEF";
    }
    void start_session(double ping, bool interrupted) {
        online.session = std::make_unique<vfnet::Session>(&link, &online.adapter, vfnet::PeerIdentity{},
                                                          vfnet::Session::Config{}, true, std::vector<std::uint8_t>{});
        online.session->peer_name = "bob";
        online.session->ping_ms = ping;
        online.session->interrupted = interrupted;
    }
    // The match link settled on a path through a relay: its own, or the peer's.
    void settle_link(bool settled, bool own_relay, const std::string& target, const std::string& peer_relay) {
        online.room_link = std::make_unique<vfnet::RoomLink>();
        online.room_link->state->settled = settled;
        online.room_link->state->target.relayed = own_relay;
        online.room_link->state->target.address = target;
        online.room_link->state->peer_relay = peer_relay;
    }
    // The session points at link, a member of this class, but is owned by online in the base,
    // which is destroyed later. It has to go here, while the link can still take its farewell.
    void TearDown() override {
        online.session.reset();
        online.room_link.reset();
        online.room2.reset();
        online_pages::TearDown();
    }
};

TEST_F(MatchRows, TheRowsForEachState) {
    const std::vector<std::string> playing = {"Playing", "Input delay", "Connection display", "Leave the match"};
    auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Inside a room, Room leads the match rows and Play next is left out. Outside one, Play next
    // is offered for a watched match unless it is a random one. Stop watching has help text just
    // outside a room.
    struct row {
        const char* what;
        bool in_room;
        std::int32_t mode;
        bool random;
        std::vector<std::string> rows;
        std::string stop_help;
    } rows[] = {
        {"in a room, seated in a match", true, 3, false, with({"Room"}, playing), ""},
        {"in a room, watching its table", true, 4, false, {"Room", "Stop watching"}, ""},
        {"in a room, neither", true, 0, false, {"Room"}, ""},
        {"playing, no room", false, 3, false, playing, ""},
        {"the session's game, nothing running", false, 0, false, playing, ""},
        {"watching a quick match", false, 4, true, {"Stop watching"}, "Back to playing on your own."},
        {"watching a room's match", false, 4, false, {"Stop watching", "Play next"}, "Back to playing on your own."},
    };
    for (const row& r : rows) {
        online.room2.reset();
        if (r.in_room)
            enter_room();
        online.mode = r.mode;
        online.watching.random_match = r.random;
        ui::menu_page p = root_page();
        // Resume comes first and Display, Sound and Controls last in each of these states; the
        // match rows go between them.
        EXPECT_EQ(labels(p), with(with({"Resume"}, r.rows), {"Display", "Sound", "Controls"})) << r.what;
        if (r.mode == 4) {
            EXPECT_EQ(help_of(p, "Stop watching"), r.stop_help) << r.what;
        }
    }
    online.room2.reset();
    online.mode = 4;
    online.watching.random_match = false;
    EXPECT_EQ(help_of(root_page(), "Play next"),
              "Wait to play in this room: when the match on ends, the next player waiting plays the host.");
    online.mode = 3;
    EXPECT_EQ(help_of(root_page(), "Leave the match"),
              "Ends the match for both of you. Your game goes back to playing on its own.");
}

TEST_F(MatchRows, ThePlayingRowNamesThePingAndTheLink) {
    // The ping is rounded to whole milliseconds with halves going up: 41.4 gives 41, 41.6 gives 42
    // and 12.5 gives 13, where rounding halves to even would give 12. Three spaces set the parts
    // apart, and with no session the name is empty and the ping 0.
    struct row {
        const char* what;
        bool session;
        double ping;
        bool interrupted;
        int link;  // 0 none, 1 own relay, 2 the peer's relay, 3 direct, 4 relay not settled
        std::string shown;
    } rows[] = {
        {"no session yet", false, 0, false, 0, "   0 ms"},
        {"relayed, 41.6 ms", true, 41.6, false, 1, "BOB   42 ms   relay"},
        {"the peer's relay", true, 41.4, false, 2, "BOB   41 ms   relay"},
        {"direct", true, 12.5, false, 3, "BOB   13 ms"},
        {"not settled", true, 20, false, 4, "BOB   20 ms"},
        {"silent, relayed", true, 80, true, 1, "BOB   80 ms   relay   interrupted"},
        {"silent, by address", true, 0.4, true, 0, "BOB   0 ms   interrupted"},
    };
    for (const row& r : rows) {
        online.session.reset();
        online.room_link.reset();
        if (r.session)
            start_session(r.ping, r.interrupted);
        if (r.link == 1)
            settle_link(true, true, "198.51.100.7:3478", "");
        // The target isn't marked as relayed, but it is the very address held as the peer's relay,
        // so the path counts as relayed. The direct case below has the same relay and another
        // target.
        if (r.link == 2)
            settle_link(true, false, "203.0.113.9:3478", "203.0.113.9:3478");
        if (r.link == 3)
            settle_link(true, false, "192.0.2.4:7000", "203.0.113.9:3478");
        // The same values as the first case, but until the link has settled they say nothing about
        // the path.
        if (r.link == 4)
            settle_link(false, true, "198.51.100.7:3478", "");
        EXPECT_EQ(online_menu::playing_row_label(online), r.shown) << r.what;
    }
    // The row shows the value of the moment and can't be selected.
    online.mode = 3;
    start_session(10, false);
    open_root();
    ASSERT_TRUE(menu.menu_doc());
    EXPECT_TRUE(has(rows_markup(), "BOB   10 ms")) << rows_markup();
    ui::menu_page p = root_page();
    EXPECT_TRUE(p.rows[1].info);
    EXPECT_EQ(menu.selection(), 0);
    // Row 1 is for information only, so Down from Resume goes past it to row 2.
    key(SDL_SCANCODE_DOWN, SDLK_DOWN);
    EXPECT_EQ(menu.selection(), 2);
}

TEST_F(MatchRows, RoomAndStopWatchingInARoom) {
    enter_room();
    online.mode = 4;
    // Both are set to something other than their cleared values, so the reset by Stop watching
    // shows. The room itself is kept, and its page opens over the root.
    online.room2->line_moved = true;
    online.room2->watch_not_before = 5000;
    open_root();
    press(2);  // Stop watching
    EXPECT_EQ(online.mode, 0);
    ASSERT_TRUE(online.room2);
    EXPECT_FALSE(online.room2->line_moved);
    EXPECT_EQ(online.room2->watch_not_before, 0);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
    // Room: the room page over the root page, with nothing stopped.
    online.mode = 0;
    open_root();
    press(1);
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_EQ(menu.top_title(), "Online");
    EXPECT_TRUE(online.room2);
}

TEST_F(MatchRows, StopWatchingOutsideARoomClosesTheMenu) {
    online.mode = 4;
    const std::int32_t attempt = online.attempt;
    open_root();
    // With no Room row, Stop watching is row 1 here and row 2 in the test above. There is no room
    // page to go to either, so the menu closes.
    press(1);
    EXPECT_EQ(online.mode, 0);
    EXPECT_EQ(online.attempt, attempt + 1);
    EXPECT_FALSE(menu.is_open());
}

TEST_F(MatchRows, PlayNextJoinsTheWatchedRoomOrLeavesTheFailureForTheOnlinePage) {
    online.mode = 4;
    // The watched code has no dash, but the join is asked with one: ABCDEF becomes ABC-DEF.
    online.watch_code = "ABCDEF";
    open_root();
    press(2);
    EXPECT_EQ(asked, std::vector<std::string>{"room2 ABC-DEF"});
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(tr::render(online.error, 0).empty());
    EXPECT_TRUE(online.messages.empty());

    answer = false;
    // A leftover phase that the failure has to set back to 0. The menu closes on a refusal as
    // well, so the reason is kept in online.error and as a message of kind 2.
    online.error_phase = 4;
    open_root();
    press(2);
    EXPECT_EQ(tr::render(online.error, 0), "no room ABC-DEF");
    EXPECT_EQ(online.error_phase, 0);
    ASSERT_EQ(online.messages.size(), 1u);
    EXPECT_EQ(online.messages.back().kind, 2);
    EXPECT_EQ(tr::render(online.messages.back().line, 0), "no room ABC-DEF");
    EXPECT_FALSE(menu.is_open());

    // Without a name the name page comes first, and the join after it.
    online.error = tr::line{};
    answer = true;
    settings.name.clear();
    open_root();
    press(2);
    EXPECT_EQ(menu.top_title(), "Your name");
    // Still the two joins from before; the third is made once the name has been stored, without a
    // second press on the row.
    EXPECT_EQ(asked.size(), 2u);
    send(entry_test::text("ann"));
    send(entry_test::enter());
    EXPECT_EQ(settings.name, "ANN");
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_FALSE(menu.is_open());
}

TEST_F(MatchRows, LeaveTheMatchAsksThenStaysOrLeaves) {
    online.mode = 3;
    start_session(10, false);
    open_root();
    // Row 4 follows Resume, Playing, Input delay and Connection display. The question opens on
    // Stay, so pressing A twice by habit ends nothing.
    press(4);
    EXPECT_EQ(menu.top_title(), "Leave the match?");
    EXPECT_TRUE(has(rows_markup(), "Your opponent is told, and your game goes back to playing on its own."));
    EXPECT_EQ(menu.selection(), 0);
    press(0);  // Stay
    EXPECT_EQ(menu.stack_count(), 1u);
    EXPECT_EQ(online.mode, 3);
    EXPECT_EQ(link.sent, 0);

    const std::int32_t attempt = online.attempt;
    press(4);
    press(1);  // Leave
    EXPECT_EQ(online.mode, 0);
    EXPECT_EQ(online.attempt, attempt + 1);
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(online.last_match.valid);
    EXPECT_EQ(tr::render(online.last_match.line, 0), "You left the match.");
    // At least one, since the test doesn't fix how many times the session sends its farewell.
    EXPECT_GE(link.sent, 1);

    // Seated in a room: the room is left as well.
    online.last_match = Online::LastMatch{};
    enter_room();
    online.mode = 3;
    open_root();
    // The Room row pushes the other match rows down by one, so Leave the match is now row 5.
    press(5);
    press(1);
    EXPECT_EQ(online.mode, 0);
    EXPECT_FALSE(online.room2);
    EXPECT_FALSE(menu.is_open());
}

}  // namespace
