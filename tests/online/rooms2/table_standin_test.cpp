// Three members of one room in one process, on the stand-in's table: the
// creator holds side a, the first READY member is called and seated, their
// sessions run on the rooms' links over loopback, the scripted game decides
// for the holder, the loser goes to the line and the next one is seated.
#include "tests/online/rooms2/table_three.h"
#include "tests/support/lobby_process.h"

namespace {

using qvtest::Three;

// A member whose game is scripted by its session's frame: both in the game
// from the start, the host's round won at frame 150 (one round to win),
// the guest out of the game from frame 260.
TEST(Rooms2MatchResult, ThreeMembersOneTable) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/table", "{\"on\":true}").status, 200);
    {
        Three t(lobby.base());
        tr::line why;
        ASSERT_TRUE(t.a.o.room2_enter(t.a.o.settings, {}, true, why));
        ASSERT_TRUE(t.run_until([&] { return t.a.o.room2->enter_state == 2; })) << t.all();
        const std::string code = t.a.o.room2->code;
        ASSERT_TRUE(t.b.o.room2_join_code(t.b.o.settings, code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.b.o.room2 && t.b.o.room2->enter_state == 2; })) << t.all();
        ASSERT_TRUE(t.c.o.room2_join_code(t.c.o.settings, code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.c.o.room2 && t.c.o.room2->enter_state == 2; })) << t.all();

        // B is called, presses Start, and the two sit down and connect.
        ASSERT_TRUE(t.run_until([&] { return t.a.o.mode == 3 && t.b.o.mode == 3; })) << t.all();
        EXPECT_TRUE(t.a.o.room2->seated && t.b.o.room2->seated);
        EXPECT_TRUE(t.a.logged("Rooms 2: at the table with BOB (match 1, side a, the session's host)")) << t.a.all();
        EXPECT_TRUE(t.b.logged("Rooms 2: at the table with ANN (match 1, side b, its guest)")) << t.b.all();
        ASSERT_TRUE(t.run_until([&] { return t.a.logged("connected with BOB: started"); })) << t.all();

        // The game decides for A; B goes to the line, C is called and seated.
        ASSERT_TRUE(t.run_until([&] { return t.a.logged("Rooms 2: match 1 decided: this player won (side a)"); }))
            << t.all();
        ASSERT_TRUE(t.run_until([&] { return t.b.o.room2->line_pos > 0 && !t.b.o.room2->seated; })) << t.all();
        EXPECT_TRUE(t.b.logged("Rooms 2: back in the line")) << t.b.all();
        ASSERT_TRUE(t.run_until([&] { return t.a.o.mode == 3 && t.c.o.mode == 3; })) << t.all();
        EXPECT_TRUE(t.c.logged("Rooms 2: at the table with ANN")) << t.c.all();
        EXPECT_TRUE(t.a.logged("Rooms 2: at the table with CAROL")) << t.a.all();
        EXPECT_EQ(t.a.o.room2->notice_kind == 2 ? t.a.o.room2->notice_name : std::string("CAROL"), "CAROL");
        ASSERT_TRUE(t.run_until([&] { return Online::room2_card_streak(3, t.a.o.room2.get(), false) == 1; }))
            << t.all();
        EXPECT_EQ(Online::room2_card_streak(3, t.a.o.room2.get(), true), 0);
        // B saw the notice that the line moved on to C, and told nothing of
        // the next pair's match.
        EXPECT_TRUE(t.b.logged("next is CAROL")) << t.b.all();
        EXPECT_FALSE(t.b.logged("match 2 begun")) << t.b.all();
        EXPECT_EQ(t.b.count("started"), 1) << t.b.all();

        // B, AWAY in the line, has its link gathered again and swapped in;
        // READY again, it plays its next match on the new link.
        t.b.o.room2_regather_ms = room2_regather_interval("5");
        t.b.o.room2_set_ready(false, {});
        ASSERT_TRUE(t.run_until([&] { return t.b.logged("Rooms 2: the room's link gathered again: in use"); }))
            << t.b.all();
        EXPECT_TRUE(t.b.logged("; the lobby told")) << t.b.all();
        const vfnet::RoomLink* fresh = t.b.o.room2->link.get();
        ASSERT_TRUE(fresh);
        t.b.o.room2_regather_ms = room2_regather_interval(nullptr);
        t.b.o.room2_set_ready(true, {});
        ASSERT_TRUE(t.run_until([&] { return t.b.o.room2->seated && t.b.o.mode == 3; }, 60000)) << t.all();
        EXPECT_EQ(t.b.o.room_link.get(), fresh);
        EXPECT_TRUE(t.c.logged("Rooms 2: back in the line")) << t.c.all();
        ASSERT_TRUE(t.run_until([&] { return t.b.count("connected with ANN: started") == 2; })) << t.b.all();

        t.a.o.room2_leave();
        t.b.o.room2_leave();
        t.c.o.room2_leave();
        t.a.tick(20);
        t.b.tick(20);
        t.c.tick(20);
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

// B's link cut mid-match: each side tells one "disconnect", the stand-in
// replays the match, and the same two play on under the same seat.
TEST(Rooms2MatchResult, ALinkCutMidMatchAndTheSameTwoPlayOn) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/table", "{\"on\":true}").status, 200);
    {
        Three t(lobby.base());
        t.c.frozen = true;
        tr::line why;
        ASSERT_TRUE(t.a.o.room2_enter(t.a.o.settings, {}, true, why));
        ASSERT_TRUE(t.run_until([&] { return t.a.o.room2->enter_state == 2; })) << t.all();
        ASSERT_TRUE(t.b.o.room2_join_code(t.b.o.settings, t.a.o.room2->code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.a.logged("connected with BOB: started") &&
                                              t.b.logged("connected with ANN: started"); }))
            << t.all();
        // Before the game decides (frame 150): cut.
        t.b.frozen = true;
        ASSERT_TRUE(t.run_until([&] { return t.a.logged(": result disconnect"); })) << t.a.all();
        t.b.frozen = false;
        ASSERT_TRUE(t.run_until([&] { return t.b.logged(": result disconnect"); })) << t.b.all();
        ASSERT_TRUE(t.run_until([&] {
            return t.a.count("connected with BOB: started") == 2 && t.b.count("connected with ANN: started") == 2;
        }, 60000)) << t.all();
        EXPECT_TRUE(t.a.logged("Rooms 2: the same two play on (match 2): their session started again")) << t.a.all();
        EXPECT_EQ(t.a.count(": result disconnect"), 1);
        EXPECT_EQ(t.b.count(": result disconnect"), 1);
        t.a.o.room2_leave();
        t.b.o.room2_leave();
        t.a.tick(20);
        t.b.tick(20);
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

// C, AWAY in the line, presses WATCH (the scripted press) and watches A and
// B's match from its start through the stand-in, under the room's watch
// code and the seat's watch key, matching the players' hashes.
TEST(Rooms2Watch, AMemberInTheLineWatchesTheSeatedPairsMatch) {
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    ASSERT_EQ(lobby.call("POST", "/_test/table", "{\"on\":true}").status, 200);
    {
        Three t(lobby.base());
        t.a.decide_at(900);
        t.b.decide_at(900);
        tr::line why;
        ASSERT_TRUE(t.a.o.room2_enter(t.a.o.settings, {}, true, why));
        ASSERT_TRUE(t.run_until([&] { return t.a.o.room2->enter_state == 2; })) << t.all();
        const std::string code = t.a.o.room2->code;
        ASSERT_TRUE(t.b.o.room2_join_code(t.b.o.settings, code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.a.o.mode == 3 && t.b.o.mode == 3; })) << t.all();
        ASSERT_TRUE(t.c.o.room2_join_code(t.c.o.settings, code, why, false));
        ASSERT_TRUE(t.run_until([&] { return t.c.o.room2 && t.c.o.room2->enter_state == 2; })) << t.all();
        t.c.o.room2_set_ready(false, {});
        t.c.o.room2_watch_hook = true;
        std::uint64_t pass = 0;
        ASSERT_TRUE(t.run_until([&] {
            t.c.o.room2_test_watch(++pass);
            return t.c.o.mode == 4;
        })) << t.all();
        EXPECT_TRUE(t.c.logged("online: (test) Watch")) << t.c.all();
        EXPECT_TRUE(t.a.logged("this match may be watched")) << t.a.all();
        ASSERT_TRUE(t.run_until([&] { return t.c.o.viewer && t.c.o.viewer->hashes_matched >= 3; }, 60000))
            << t.all();
        EXPECT_TRUE(t.c.logged("online: watching ANN vs BOB (")) << t.c.all();
        EXPECT_FALSE(t.c.logged("out of step")) << t.c.all();
        EXPECT_TRUE(t.c.o.room2 && t.c.o.room2->line_pos > 0);
        t.a.o.room2_leave();
        t.b.o.room2_leave();
        t.c.o.room2_leave();
        t.a.tick(20);
        t.b.tick(20);
        t.c.tick(20);
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
