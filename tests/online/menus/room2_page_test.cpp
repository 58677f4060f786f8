// The room page's rows by where the player stands and its actions, run
// through the menu host on the online object's own room operations (their
// requests go to a port that refuses; what they send stays in the record).
#include "tests/online/menus/room2_fixture.h"

namespace {

using namespace online_test;
using v = std::vector<std::string>;

::testing::Environment* const env = ::testing::AddGlobalTestEnvironment(new entry_test::video);

struct RoomPage : room_pages {
    // Names of the operations still queued in the room, in queue order. Empty when there is no
    // room as well as when nothing waits, so a test that has left the room can't tell the two
    // apart here.
    std::vector<std::string> pending() const {
        std::vector<std::string> out;
        if (online.room2)
            for (const Online::Room2::PendingOp& p : online.room2->pending)
                out.push_back(p.op);
        return out;
    }
};

// Each row poses a hand-made room, opens the page on it and checks both the labels and the row
// that is selected first. The whole pose is written again on every pass, so no case leans on the
// one before it.
TEST_F(RoomPage, RowsAndFirstSelectionByWhereThePlayerStands) {
    enum { none, both, one };
    struct row {
        const char* what;
        // The place in the line: 0 is a seat at the table, 1 and up a place in the line, -1
        // neither (a watcher).
        int place;
        bool called, answered, watcher, creator, seen, admitted;
        // How many seats at the table are taken. WATCH is expected only with both taken, and not
        // while mode 4, already watching, is on.
        int seats;
        int mode;
        // True when the driver opened the page rather than the player. That moves the first
        // selection off READY and JOIN THE LINE: a watcher lands on WATCH when there is one and
        // otherwise on LEAVE ROOM, as does a seated player.
        bool auto_open;
        v labels;
        const char* first;
    } rows[] = {
        {"called in line, a match on, creator", 2, true, false, false, true, true, true, both, 0, false,
         {"READY NOW", "SKIP THIS TURN", "WATCH", "LEAVE LINE", "ROOM SETTINGS", "LEAVE ROOM"}, "READY NOW"},
        {"called, answered", 2, true, true, false, false, true, true, none, 0, false,
         {"READY: ON", "LEAVE LINE", "LEAVE ROOM"}, "READY: ON"},
        {"seated creator", 0, false, false, false, true, true, true, one, 0, false,
         {"READY: ON", "Copy code", "ROOM SETTINGS", "LEAVE ROOM"}, "READY: ON"},
        {"seated, opened by the driver", 0, false, false, false, false, true, true, both, 3, true,
         {"READY: ON", "LEAVE ROOM"}, "LEAVE ROOM"},
        {"in line, a match on", 3, false, false, false, false, true, true, both, 0, false,
         {"READY: ON", "WATCH", "LEAVE LINE", "LEAVE ROOM"}, "READY: ON"},
        {"in line, already watching", 3, false, false, false, false, true, true, both, 4, false,
         {"READY: ON", "LEAVE LINE", "LEAVE ROOM"}, "READY: ON"},
        {"in line, one seat", 3, false, false, false, false, true, true, one, 0, false,
         {"READY: ON", "LEAVE LINE", "LEAVE ROOM"}, "READY: ON"},
        {"creator in line", 1, false, false, false, true, true, true, none, 0, false,
         {"READY: ON", "LEAVE LINE", "ROOM SETTINGS", "LEAVE ROOM"}, "READY: ON"},
        {"watcher, a match on", -1, false, false, true, false, true, true, both, 0, false,
         {"JOIN THE LINE", "WATCH", "LEAVE ROOM"}, "JOIN THE LINE"},
        {"watcher, opened by the driver", -1, false, false, true, false, true, true, both, 0, true,
         {"JOIN THE LINE", "WATCH", "LEAVE ROOM"}, "WATCH"},
        {"watcher, one seat, opened by the driver", -1, false, false, true, false, true, true, one, 0, true,
         {"JOIN THE LINE", "LEAVE ROOM"}, "LEAVE ROOM"},
        {"entering: no membership yet", 1, true, false, false, true, true, false, both, 0, false, {"LEAVE ROOM"},
         "LEAVE ROOM"},
        {"entering: no state yet", 1, false, false, false, true, false, true, both, 0, true, {"LEAVE ROOM"},
         "LEAVE ROOM"},
    };
    for (const row& r : rows) {
        Online::Room2& s = room(r.place);
        s.called = s.has_call = r.called;
        s.start_pressed = r.answered;
        s.watcher = r.watcher;
        // A non-empty owner key is what makes this member the creator and brings up ROOM SETTINGS.
        s.owner_key = r.creator ? "ownerkey" : "";
        s.has_state = r.seen;
        // Without a membership id the page keeps to its entering form, LEAVE ROOM alone, even for
        // a creator who is called and whose room state has come.
        if (!r.admitted)
            s.mid.clear();
        if (r.seats == both)
            both_seats();
        // Comes after both_seats() and agrees with it: for two seats the flag stays true, for one
        // seat it is the only seat set, for none it is cleared.
        s.has_seat_a = r.seats != none;
        online.mode = r.mode;
        // Outlives a single page, so every pass sets it, and does so before open() picks the
        // selection.
        online_menu::auto_opened = r.auto_open;
        root();
        open();
        EXPECT_EQ(qv::labels(build()), r.labels) << r.what;
        EXPECT_EQ(selected_label(), r.first) << r.what;
        const ui::menu_page p = build();
        EXPECT_EQ(p.title, "Online") << r.what;
        EXPECT_TRUE(p.redraw_on_resize && p.no_notice_spinner) << r.what;
        // READY NOW and the toggle are one button across a call's start and end.
        if (r.labels.size() > 1 && (r.labels[0] == "READY NOW" || r.labels[0] == "READY: ON")) {
            EXPECT_EQ(p.rows[0].key, "r2.ready") << r.what;
        }
        EXPECT_EQ(p.rows.back().key, "r2.leave") << r.what;
    }
}

// A refused READY: off leaves the flag on, queues nothing and writes one log line. The log is
// never emptied here, so the counts of that line add up through the test: 1, 1, 2, 3.
TEST_F(RoomPage, ReadyOffIsRefusedSeatedCalledOrWithinFourSeconds) {
    Online::Room2& r = room(2);
    r.ready = true;
    // Readied 3000 ms ago, which is inside the 4000 ms in which turning off is refused.
    r.ready_on_at = online.now_ms - 3000;
    open();
    press(0);
    EXPECT_TRUE(online.room2->ready);
    EXPECT_EQ(count("online: Rooms 2: READY: off ignored (seated, called or just readied: a mashed Start)"), 1);
    EXPECT_TRUE(pending().empty());
    EXPECT_EQ(selected_label(), "READY: ON");

    // Exactly 4000 ms after readying is already late enough: the window excludes its own end.
    online.now_ms = online.room2->ready_on_at + 4000;
    press(0);
    EXPECT_FALSE(online.room2->ready);
    EXPECT_EQ(pending(), v{"away"});
    EXPECT_EQ(count("READY: off ignored"), 1);
    EXPECT_EQ(selected_label(), "READY: OFF");

    // And on again at once.
    press(0);
    EXPECT_TRUE(online.room2->ready);
    // The queued "away" is gone: ready and away replace each other in the queue, so only the
    // newest wish is left to send.
    EXPECT_EQ(pending(), v{"ready"});

    // Seated, long after: refused.
    online.room2->line_pos = 0;
    // A minute on, the four seconds can't be the reason for the refusal; only the seat can.
    online.now_ms += 60000;
    open();
    press(0);
    EXPECT_TRUE(online.room2->ready);
    EXPECT_EQ(count("READY: off ignored"), 2);

    // A call that came after the page was built: refused while unanswered.
    online.room2->line_pos = 2;
    open();
    // Set after open(), so the button pressed is still the READY: ON toggle and not READY NOW. The
    // action has to look at the room as it is at the press, not as it was when the page was built.
    online.room2->called = online.room2->has_call = true;
    press(0);
    EXPECT_TRUE(online.room2->ready);
    EXPECT_EQ(count("READY: off ignored"), 3);
}

TEST_F(RoomPage, ReadyNowSkipAndTheLine) {
    Online::Room2& r = room(2);
    r.called = r.has_call = true;
    r.call_deadline = online.now_ms + 10000;
    open();
    press(0);
    EXPECT_TRUE(online.room2->start_pressed);
    EXPECT_EQ(pending(), v{"ready"});
    // Answering a call stamps the time too, so the four seconds against a mashed Start also run
    // from here.
    EXPECT_EQ(online.room2->ready_on_at, online.now_ms);
    // Rebuilt without the call's rows, still on the READY button.
    EXPECT_EQ(qv::labels(build())[0], "READY: ON");
    EXPECT_EQ(selected_label(), "READY: ON");

    // A new call; SKIP THIS TURN goes AWAY with its toast for 6 s.
    online.room2->start_pressed = false;
    // called and has_call are still set from the first call; clearing the answer alone is enough
    // to bring READY NOW and SKIP THIS TURN back, the latter as row 1.
    open();
    press(1);
    EXPECT_FALSE(online.room2->ready);
    // Skipping counts as an answer as well: the same flag is set as by READY NOW, while ready goes
    // off and "away" takes the place of the queued "ready".
    EXPECT_TRUE(online.room2->start_pressed);
    EXPECT_EQ(pending(), v{"away"});
    EXPECT_TRUE(menu.toast_showing());
    EXPECT_DOUBLE_EQ(menu.toast_seconds_left(), 6.0);
    EXPECT_EQ(menu.top_title(), "Online");
    // 5900 of the 6000 ms leaves the toast up; 200 more makes 6100 and it is gone.
    ticks += 5900;
    EXPECT_TRUE(menu.toast_showing());
    ticks += 200;
    EXPECT_FALSE(menu.toast_showing());

    press_label("LEAVE LINE");
    // Line requests queue behind the ready state instead of replacing it.
    EXPECT_EQ(pending(), (v{"away", "leave_line"}));
    // No lobby answers here, so the test itself moves the player out of the line.
    online.room2->line_pos = -1;
    online.room2->watcher = true;
    open();
    press_label("JOIN THE LINE");
    // join_line replaces the opposite leave_line, and "away" keeps its place in front.
    EXPECT_EQ(pending(), (v{"away", "join_line"}));
}

TEST_F(RoomPage, WatchAsksTheSeatStepAndClosesTheMenu) {
    Online::Room2& r = room(3);
    both_seats();
    r.phase = "PLAYING";
    r.watch_code = "WATCH1";
    // A wait far in the future: the press has to clear it to 0, or the seat step would hold the
    // watch back.
    r.watch_not_before = online.now_ms + 99999;
    online.local.game = "vf4tuned";
    open();
    press_label("WATCH");
    EXPECT_FALSE(menu.is_open());
    EXPECT_TRUE(online.room2->line_moved);
    EXPECT_EQ(online.room2->watch_not_before, 0);
    EXPECT_EQ(online.mode, 4);
    EXPECT_EQ(online.watch_code, "WATCH1");

    // A watch that fails waits 5 s before the seat step starts it again.
    online.watch_failed(tr::make_line("gone"));
    EXPECT_EQ(online.mode, 0);
    // Asked at once after the failure, the step must leave mode at 0; with the clock 5000 ms on,
    // the same call starts the watch again.
    online.room2_seat_step();
    EXPECT_EQ(online.mode, 0);
    online.now_ms += 5000;
    online.room2_seat_step();
    EXPECT_EQ(online.mode, 4);
    // The second watch is running at this point, so it is ended before the fixture is taken down.
    online.stop();
}

TEST_F(RoomPage, LeaveRoomSettingsCopyAndTheKeyHook) {
    Online::Room2& r = room(0);
    r.owner_key = "ownerkey";
    open();
    press_label("ROOM SETTINGS");
    EXPECT_EQ(menu.top_title(), "Room settings");
    menu.back();
    EXPECT_EQ(menu.top_title(), "Online");

    // Two copies within 4 s: the note runs 4 s from the second.
    press_label("Copy code");
    ticks += 3000;
    press_label("Copy code");
    // With the first copy at t, the second comes at t + 3000 and the note ends at t + 7000, not t
    // + 4000. The press itself takes no ticks.
    EXPECT_EQ(online_menu::copy_note(menu).copied_until, ticks + 4000);
    EXPECT_TRUE(has(screen(), "r2help good"));
    EXPECT_EQ(menu.top_title(), "Online");

    // Escape held down: the first press closes, a repeat does nothing.
    send(entry_test::key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, true));
    EXPECT_TRUE(menu.is_open());
    send(entry_test::escape());
    EXPECT_FALSE(menu.is_open());
    root();
    open();
    pad(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(menu.is_open());
    root();
    open();
    // Unlike Escape and the pad's B, Backspace must not close the menu.
    key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    EXPECT_TRUE(menu.is_open());
    root();
    open();

    press_label("LEAVE ROOM");
    // Leaving drops the room object, so r must not be read after the press.
    EXPECT_EQ(online.room2, nullptr);
    EXPECT_EQ(menu.top_title(), "Online");
    // The root page and one Online page: the room's page gives way to the out-of-room form instead
    // of being stacked under it.
    EXPECT_EQ(menu.stack_count(), 2u);
    EXPECT_TRUE(has(rows_markup() + screen(), "QUICK MATCH"));
}

}  // namespace
