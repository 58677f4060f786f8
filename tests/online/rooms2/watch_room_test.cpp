// Watching from a room's line, on hand-made records: the watch lets a
// stalled or finished match go, gives up when no frame is caught up for 30 s
// while the table plays, and its failures and match-over keep the player in
// the room and only put the next watch off.
#include <memory>

#include "online/rooms2/room2.h"
#include "online/online_texts.h"
#include "tests/online/rooms2/room2_kit.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/online_parts.h"

namespace {

using vfnet::watch::Viewer;

// A member of a room watching its table under the watch code WATCHO. The
// seen request never goes out: the rules under test are the room's.
struct Watcher : qvtest::Room2Online {
    qv::net::FakeGame game;
    explicit Watcher(const std::string& phase = "PLAYING") {
        o.game = &game;
        Online::Room2& r = member();
        r.has_state = true;
        r.watch_code = "WATCHO";
        r.phase = phase;
        r.line_pos = 2;
        r.has_seat_a = r.has_seat_b = true;
        o.now_ms = clock;
        o.watch("WATCHO");
        o.watching.seen_next_ms = 1e18;
    }
    ~Watcher() {
        o.stop();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    Online::Room2& r() { return *o.room2; }
    // A viewer of match 7, which the lobby still names.
    Viewer& viewer(int state, std::uint32_t done) {
        o.viewer = std::make_unique<Viewer>();
        o.viewer->game = &game;
        o.viewer->state = state;
        o.viewer->done = done;
        o.viewer->lobby_frames = done;
        o.watching.watch_match = o.watching.lobby_match = 7;
        o.watching.frames_grew_ms = clock;
        return *o.viewer;
    }
    void frame(double advance_ms = 0) {
        clock += advance_ms;
        o.now_ms = clock;
        o.watch_poll();
    }
    bool has_message(int kind, const std::string& text) const {
        for (const Online::Message& m : o.messages)
            if (m.kind == kind && tr::render(m.line, 0) == text)
                return true;
        return false;
    }
};

TEST(Rooms2Watch, AStalledOrFinishedMatchIsLetGo) {
    struct Case {
        const char* name;
        const char* phase;
        int state;
        bool caught_up;
        double quiet_ms;      // how long the viewer's frames stood still
        bool let_go;
        const char* line;     // the log line, when let go
        std::uint64_t match;  // watch_match after: 0 takes the lobby's match up from its start
    };
    const Case cases[] = {
        {"stalled while the table plays: from the start again", "PLAYING", Viewer::playing, true, 6001, true,
         "online: watching WAT-CHO: no frame for 6 s: let go", 0},
        {"not stalled at 6 s", "PLAYING", Viewer::playing, true, 6000, false, "", 7},
        {"not caught up: no stall", "PLAYING", Viewer::catching_up, false, 7000, false, "", 7},
        {"stalled once the room decided: wait for a new match", "DECIDED", Viewer::playing, true, 6001, true,
         "online: watching WAT-CHO: no frame for 6 s: let go", 7},
        {"the next pair connecting after the match was over", "CONNECTING", Viewer::over, false, 10, true,
         "online: watching WAT-CHO: the next pair connecting: the last match let go", 7},
        {"the next pair connecting while the match still plays", "CONNECTING", Viewer::playing, true, 10, false, "",
         7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Watcher w(c.phase);
        w.viewer(c.state, 500);
        w.o.watching.caught_up = c.caught_up;
        watch_of(w.o).snap_fetch = std::make_shared<Online::Fetch>();  // a snapshot asked for
        w.frame();  // the viewer's progress noted
        w.frame(c.quiet_ms);
        EXPECT_EQ(!w.o.viewer, c.let_go) << w.all();
        EXPECT_EQ(w.o.mode, 4);
        if (c.let_go) {
            EXPECT_TRUE(w.logged(c.line)) << w.all();
            EXPECT_FALSE(w.o.watching.caught_up);
            EXPECT_TRUE(w.o.adapter.sound_held);
            EXPECT_FALSE(watch_of(w.o).frames_fetch);
            EXPECT_FALSE(watch_of(w.o).snap_fetch);
        }
        EXPECT_EQ(w.o.watching.watch_match, c.match);
    }
}

TEST(Rooms2Watch, NoFrameCaughtUpIn30sWhileTheTablePlaysEndsTheWatch) {
    // Without a match, then with one that never catches up.
    for (bool with_viewer : {false, true}) {
        SCOPED_TRACE(with_viewer ? "a viewer at frame 120" : "no match found");
        Watcher w;
        w.r().line_moved = true;
        if (with_viewer)
            w.viewer(Viewer::catching_up, 120).lobby_frames = 900;
        w.frame();
        w.frame(30000);
        EXPECT_EQ(w.o.mode, 4) << w.all();
        w.frame(1);
        EXPECT_EQ(w.o.mode, 0) << w.all();
        EXPECT_TRUE(w.logged(with_viewer ? "online: watching WAT-CHO: no frame caught up in 30 s (at frame 120 of "
                                           "the lobby's 900): let go"
                                         : "online: watching WAT-CHO: no frame caught up in 30 s (no match had): "
                                           "let go"))
            << w.all();
        ASSERT_TRUE(w.o.room2);
        EXPECT_FALSE(w.r().line_moved);
        EXPECT_TRUE(w.has_message(7, "Couldn't load the match."));
    }
    // A table that isn't playing never counts.
    Watcher idle("READY");
    idle.frame();
    idle.frame(130000);
    EXPECT_EQ(idle.o.mode, 4) << idle.all();
    // Nor is "no match started" a room's reason to stop: the line goes on.
    EXPECT_FALSE(idle.logged("No match started")) << idle.all();
}

TEST(Rooms2Watch, AFailureOrTheMatchOverKeepsTheRoomAndPutsTheNextWatchOff) {
    // A failure: stopped, no error, the next watch 5 s away.
    {
        Watcher w;
        const std::int32_t attempt = w.o.attempt;
        w.o.watch_failed(tr::make_line(tr::text{online_text::WATCH_OFF}));
        EXPECT_EQ(w.o.mode, 0);
        ASSERT_TRUE(w.o.room2);
        EXPECT_EQ(w.r().watch_not_before, w.clock + 5000);
        EXPECT_EQ(w.o.attempt, attempt);
        EXPECT_NE(w.o.start_kind, 6);
        EXPECT_TRUE(w.o.watch_target.empty());
        EXPECT_TRUE(w.o.messages.empty());
        EXPECT_TRUE(w.logged("online: watching WAT-CHO: Watching isn't available right now.")) << w.all();
        // The seat step watches again once that time has come.
        w.r().line_moved = true;
        w.clock += 4999;
        w.o.now_ms = w.clock;
        w.o.room2_seat_step();
        EXPECT_EQ(w.o.mode, 0);
        w.clock += 1;
        w.o.now_ms = w.clock;
        w.o.room2_seat_step();
        EXPECT_EQ(w.o.mode, 4);
    }
    // The match over for 45 s: no match-over record, the next watch in 1 s.
    {
        Watcher w("DECIDED");
        w.viewer(Viewer::over, 900);
        w.frame();
        w.frame(45001);
        EXPECT_EQ(w.o.mode, 0) << w.all();
        ASSERT_TRUE(w.o.room2);
        EXPECT_EQ(w.r().watch_not_before, w.clock + 1000);
        EXPECT_FALSE(w.o.last_match.valid);
        EXPECT_TRUE(w.o.messages.empty());
        EXPECT_TRUE(w.logged("online: watching WAT-CHO: The match is over. (still in the room's line)")) << w.all();
    }
}

}  // namespace
