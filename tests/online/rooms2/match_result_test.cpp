// The poll's match step: "started" once per match number, the result told
// once the game decided a match it was seen playing, the table notices,
// "out" for the loser, the winner's board kept, the alone rule, the hooks.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"
#include "tests/support/online_parts.h"

namespace {

using qvtest::StateText;
using qvtest::TableOnline;

// Seated as side a (the session's host) in match 3, running.
void seat(TableOnline& t, StateText& s) {
    s.line = {{"CAROL", true}};
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    t.running();
}

TEST(Rooms2MatchResult, StartedOncePerMatchNumber) {
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(0, false, -1, false);
    t.match();
    t.match(20);
    EXPECT_EQ(t.count("Rooms 2: connected with BOB: started"), 1) << t.all();
    ASSERT_EQ(t.pending_count("started"), 1);
    EXPECT_EQ(t.pending("started")->body, ",\"n\":3");
    // The same pair's next match, both pressed Start.
    s.n = 4;
    t.apply(s);
    t.game_view(3, true, -1, true);
    t.match();
    EXPECT_TRUE(t.logged("Rooms 2: match 4 begun (both in, in 3): started")) << t.all();
    // Only the out player's Start: the next game waits for the rematch.
    s.n = 5;
    t.apply(s);
    t.game_view(1, true, -1, false, 1);
    t.match();
    EXPECT_FALSE(t.logged("match 5 begun"));
    match_of(t.o).rejoin_pressed[1] = 1;
    match_of(t.o).rejoin_scan[1] = 0;
    t.match();
    EXPECT_TRUE(t.logged("Rooms 2: match 5 begun (the out player's Start, in 1): started")) << t.all();
}

TEST(Rooms2MatchResult, TheResultOfAGameSeenPlaying) {
    struct Case {
        const char* name;
        int winner;  // the step's: 1 the host, 2 the guest, 0 a draw
        const char* told;
        const char* logged;
        bool won;
        int notice;
    };
    for (const Case& c : std::vector<Case>{
             {"this player won", 1, "a", "Rooms 2: match 3 decided: this player won (side a); CAROL is next", true, 4},
             {"the other won", 2, "b", "Rooms 2: match 3 decided: BOB won (side b); CAROL is next", false, 1},
             {"a draw", 0, "draw", "Rooms 2: match 3 decided: a draw (side draw); CAROL is next", false, 0},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        seat(t, s);
        t.o.last_pick.column = 4;
        t.o.last_pick.fighter = 9;
        t.game_view(3, true, -1, true);
        t.match();
        EXPECT_TRUE(t.t().result_armed);
        t.game_view(3, true, c.winner, false);
        t.match(20);
        ASSERT_EQ(t.pending_count("result"), 1) << t.all();
        EXPECT_EQ(t.pending("result")->body, std::string(",\"winner\":\"") + c.told + "\",\"n\":3");
        EXPECT_TRUE(t.logged(c.logged)) << t.all();
        EXPECT_EQ(t.t().decided_won, c.won);
        EXPECT_EQ(t.o.won_last, c.won);
        EXPECT_EQ(t.o.keep_pick.fighter, c.won ? 9 : -1);
        EXPECT_EQ(t.r().notice_kind, c.notice);
        EXPECT_TRUE(t.t().decided_seen);
        t.match(20);
        EXPECT_EQ(t.pending_count("result"), 1);
        EXPECT_EQ(t.count("decided:"), 1);
    }
    // A decision already on the board at the seat's start is not told.
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(3, true, 1, false);
    t.match();
    t.match(20);
    EXPECT_EQ(t.pending_count("result"), 0);
    EXPECT_FALSE(t.logged("decided:"));
}

TEST(Rooms2MatchResult, TheLoserOutOfTheGameSendsOutThreeTimesFiveSecondsApart) {
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(3, true, -1, true);
    t.match();
    t.game_view(2, true, 2, false, 2);  // the guest won; this side is out
    t.match();
    EXPECT_TRUE(t.logged("Rooms 2: the line moves on: CAROL next (this player's Start for a rematch held)"));
    EXPECT_EQ(t.r().notice_kind, 1);
    EXPECT_EQ(t.r().notice_name, "CAROL");
    EXPECT_EQ(t.r().notice_until, t.clock + 600000);
    EXPECT_EQ(t.requests("out"), 1);
    t.match(4999);
    EXPECT_EQ(t.requests("out"), 1);
    t.match(1);
    t.match(5000);
    t.match(5000);
    t.match(50000);
    EXPECT_EQ(t.requests("out"), 3);
    EXPECT_EQ(t.count("Rooms 2: out of match 3, CAROL READY: the lobby told to move on"), 1) << t.all();
    EXPECT_EQ(t.count("the line moves on"), 1);
}

TEST(Rooms2MatchResult, TheWinnerCalledOnKeepsTheBoardTillItFinishes) {
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(3, true, -1, true);
    t.match();
    t.game_view(3, true, 1, false);
    t.match();
    s.phase = "READY";
    s.call_pos = 1;
    t.apply(s);
    t.match(20);
    // Both still in on this board: still finishing.
    EXPECT_TRUE(t.r().seated);
    t.game_view(1, true, 1, false, 1);
    t.match(20);
    EXPECT_FALSE(t.r().seated) << t.all();
    EXPECT_TRUE(t.logged("Rooms 2: won, CAROL called: the board still till the next pair's seated"));
    EXPECT_EQ(t.last_match_text(), "You won: you stay on");
    EXPECT_TRUE(t.r().link);
}

TEST(Rooms2MatchResult, AloneInTheGameAfterTheRoomDecided) {
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(1, true, -1, false, 1);
    s.phase = "DECIDED";
    t.apply(s);
    t.match();
    EXPECT_TRUE(t.logged("Rooms 2: the room decided, this game's own decision not come, this player alone in the game: "
                         "its win told, the board still"))
        << t.all();
    ASSERT_EQ(t.pending_count("result"), 1);
    EXPECT_EQ(t.pending("result")->body, ",\"winner\":\"a\",\"n\":3");
    EXPECT_FALSE(t.r().seated);
    EXPECT_EQ(t.last_match_text(), "You won: you stay on");
}

TEST(Rooms2MatchResult, TestKeys) {
    struct Case {
        const char* key;
        const char* logged;
        bool ready_after;
    };
    for (const Case& c : std::vector<Case>{{"now", "Rooms 2: (test) Start pressed while getting ready", true},
                                           {"esc", "Rooms 2: (test) Esc pressed while getting ready", false},
                                           {"away", "Rooms 2: (test) READY: off", false}}) {
        SCOPED_TRACE(c.key);
        TableOnline t;
        t.o.room2_test_key = c.key;
        StateText s;
        s.token.clear();
        s.pos = 1;
        s.line = {{"ANN", true}};
        s.call_pos = 1;
        s.call_you = true;
        t.apply(s);
        t.match(999);
        t.match(1);
        t.match(2000);
        EXPECT_EQ(t.count(c.logged), 1) << t.all();
        EXPECT_EQ(t.r().ready, c.ready_after);
    }
}

TEST(Rooms2MatchResult, TheCardsSnapshotKeepsTheLastMatch) {
    TableOnline t;
    StateText s;
    s.match_no = 3;
    s.match_streak = 2;
    s.match_holder = "ANN";
    seat(t, s);
    t.match();
    EXPECT_EQ(Online::room2_card_streak(3, t.o.room2.get(), false), 2) << t.r().holder_side;
    EXPECT_EQ(Online::room2_card_streak(3, t.o.room2.get(), true), 0);
    // The table moves on without a match: the snapshot stays.
    s.match_no = -1;
    t.apply(s);
    t.match();
    EXPECT_EQ(Online::room2_card_streak(3, t.o.room2.get(), false), 2);
}

}  // namespace

namespace {

// Sent back to the line while this board still finishes the decided match:
// the next pair's match number is not this seat's to tell "started" of.
TEST(Rooms2MatchResult, NoStartedForTheNextPairsMatch) {
    TableOnline t;
    StateText s;
    seat(t, s);
    t.game_view(3, true, -1, true);
    t.match();
    t.game_view(3, true, 2, false);
    t.match();
    ASSERT_TRUE(t.t().decided_seen);
    s.n = 4;
    s.phase = "CONNECTING";
    s.pos = 1;
    s.line = {{"BOB", true}};
    t.apply(s);
    ASSERT_TRUE(t.r().seated);  // the board still finishing
    t.game_view(3, true, -1, true);
    t.match(20);
    EXPECT_EQ(t.count("started"), 1) << t.all();
    EXPECT_EQ(t.pending_count("started"), 1);
}

}  // namespace
