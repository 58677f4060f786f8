// The seat step's watching: a member waiting in the line, or watching the
// room, watches the table's match once the line moved or WATCH was pressed;
// and the scripted press of OMBREL_ROOM2_WATCH.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"

namespace {

using qvtest::TableOnline;

// In the line at place 2, both seats taken, the line just moved.
void waiting(TableOnline& t) {
    Online::Room2& r = t.r();
    r.has_state = true;
    r.line_pos = 2;
    r.line = {{"ANN", "", true}, {"CAROL", "", true}};
    r.has_seat_a = r.has_seat_b = true;
    r.phase = "PLAYING";
    r.line_moved = true;
    r.watch_code = "WATCHO";
}

TEST(Rooms2Seat, AMemberInTheLineWatchesTheTable) {
    struct Case {
        const char* name;
        void (*change)(TableOnline&);
        bool watches;
    };
    const Case cases[] = {
        {"in the line, the line moved", [](TableOnline&) {}, true},
        {"a watcher outside the line", [](TableOnline& t) { t.r().line_pos = -1, t.r().watcher = true; }, true},
        {"at the table", [](TableOnline& t) { t.r().line_pos = 0; }, false},
        {"not in the line, not a watcher", [](TableOnline& t) { t.r().line_pos = -1; }, false},
        {"the line hasn't moved", [](TableOnline& t) { t.r().line_moved = false; }, false},
        {"no watch code", [](TableOnline& t) { t.r().watch_code.clear(); }, false},
        {"side b free", [](TableOnline& t) { t.r().has_seat_b = false; }, false},
        {"side a free", [](TableOnline& t) { t.r().has_seat_a = false; }, false},
        {"something runs", [](TableOnline& t) { t.o.mode = 2; }, false},
        {"before the next watch time", [](TableOnline& t) { t.r().watch_not_before = t.clock + 1; }, false},
        {"at the next watch time", [](TableOnline& t) { t.r().watch_not_before = t.clock; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        waiting(t);
        c.change(t);
        const int mode = t.o.mode;
        t.step();
        EXPECT_EQ(t.o.mode, c.watches ? 4 : mode) << t.all();
        EXPECT_EQ(t.logged("online: watching WAT-CHO"), c.watches) << t.all();
        if (c.watches) {
            EXPECT_EQ(t.o.watch_code, "WATCHO");
        }
        ASSERT_TRUE(t.o.room2);
        t.o.stop();
    }
}

TEST(Rooms2Seat, TheScriptedWatchPressIsMadeOnceInTheLine) {
    TableOnline t;
    waiting(t);
    t.r().line_moved = false;
    t.r().watch_not_before = t.clock + 60000;  // as after a failed watch
    // Off unless the hook is set.
    t.o.room2_test_watch(60);
    EXPECT_EQ(t.o.mode, 0);
    t.o.room2_watch_hook = true;
    // Only on a pass that is a multiple of 60, and only while in the line
    // with both seats taken.
    t.o.room2_test_watch(61);
    EXPECT_FALSE(t.logged("(test) Watch"));
    t.r().line_pos = 0;
    t.o.room2_test_watch(120);
    t.r().line_pos = 2;
    t.r().has_seat_b = false;
    t.o.room2_test_watch(180);
    EXPECT_FALSE(t.logged("(test) Watch")) << t.all();
    t.r().has_seat_b = true;
    t.o.room2_test_watch(240);
    EXPECT_EQ(t.count("online: (test) Watch"), 1) << t.all();
    EXPECT_TRUE(t.r().line_moved);
    EXPECT_EQ(t.r().watch_not_before, 0);
    EXPECT_EQ(t.o.mode, 4);
    // Once.
    t.o.stop();
    t.o.room2_test_watch(300);
    EXPECT_EQ(t.count("online: (test) Watch"), 1);
    EXPECT_EQ(t.o.mode, 0);
}

}  // namespace
