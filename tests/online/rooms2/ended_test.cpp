// The end of a seat's match session: the room's line moving on, the result
// told once per number, the line that records the match, and a session
// that never ran giving its seat back with a re-gathering due.
#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"

namespace {

using qvtest::StateText;
using qvtest::TableOnline;

struct Case {
    const char* name;
    bool ran;
    int kind, reason;
    // The room already decided and told this match.
    bool told;
    std::string phase;
    bool ready_in_line;
    std::uint8_t next_game;  // this side hosts: bit 0
    const char* result;      // nullptr: no result sent
    const char* logged;
    const char* record;
};

TEST(Rooms2SessionEnded, ByEndKind) {
    const std::vector<Case> cases = {
        {"the opponent's room moved on, won", true, 2, 2, false, "PLAYING", true, 1, nullptr,
         "ended: bye: the room's line moved on", "You won: you stay on"},
        {"the opponent's room moved on, lost, nobody next", true, 2, 2, false, "PLAYING", false, 2, nullptr,
         "ended: bye: the room's line moved on", "YOU LOST: NEXT IS "},
        {"lost connection after the room decided, READY", true, 3, 0, true, "READY", false, 1, nullptr,
         "the room's line moved on", "You won: you stay on"},
        {"lost connection, undecided", true, 3, 0, false, "PLAYING", true, 3, "disconnect",
         "ended: bye: result disconnect", "BOB's game stopped answering."},
        {"the opponent left", true, 2, 0, false, "PLAYING", true, 3, "disconnect", ": result disconnect",
         "BOB left the match."},
        {"desync after a told result", true, 4, 0, true, "READY", true, 3, nullptr, ": result desync",
         "The match went out of step."},
        {"desync", true, 4, 0, false, "PLAYING", true, 3, "desync", ": result desync", "The match went out of step."},
        {"this side left", true, 1, 0, false, "PLAYING", true, 3, nullptr, "ended: bye", "bye"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        s.phase = c.phase;
        s.line = {{"CAROL", c.ready_in_line}};
        t.apply(s);
        ASSERT_TRUE(t.r().seated);
        t.running();
        t.game_view(c.next_game, true, -1, false, c.next_game);
        if (c.told) {
            t.t().result_sent_n = 3;
            t.t().decided_seen = true;
            t.t().decided_n = 3;
            t.t().decided_won = true;
        }
        t.o.session->end_reason = c.kind;
        t.o.session->peer_bye_reason = static_cast<std::uint8_t>(c.reason);
        t.o.room2_session_ended({vfnet::Session::ended, "bye"});
        EXPECT_FALSE(t.r().seated);
        EXPECT_FALSE(t.o.session && t.o.session->state != 2);
        EXPECT_TRUE(t.r().link);
        if (c.result) {
            ASSERT_EQ(t.pending_count("result"), 1);
            EXPECT_EQ(t.pending("result")->body, std::string(",\"winner\":\"") + c.result + "\",\"n\":3");
            EXPECT_EQ(t.t().replay_token, s.token);
        } else {
            EXPECT_EQ(t.pending_count("result"), 0);
        }
        EXPECT_TRUE(t.logged("Rooms 2: the session with BOB ended: bye")) << t.all();
        EXPECT_TRUE(t.logged(c.logged)) << t.all();
        EXPECT_EQ(t.last_match_text(), c.record);
    }
}

TEST(Rooms2SessionEnded, TheResultOnlyOncePerNumberAndNotForANewerOne) {
    TableOnline t;
    StateText s;
    t.apply(s);
    t.running();
    t.t().result_sent_n = 3;  // the poll told it already
    t.o.session->end_reason = 3;
    t.o.room2_session_ended({vfnet::Session::ended, "lost"});
    EXPECT_EQ(t.pending_count("result"), 0);
    // A confirmed number newer than the table's: nothing told.
    TableOnline u;
    u.apply(s);
    u.running();
    u.r().confirmed_n = 7;
    u.o.session->end_reason = 3;
    u.o.room2_session_ended({vfnet::Session::ended, "lost"});
    EXPECT_EQ(u.pending_count("result"), 0);
    EXPECT_TRUE(u.logged(": result disconnect"));
}

TEST(Rooms2SessionEnded, ASessionThatNeverRanGivesTheSeatBackAndMakesARegatheringDue) {
    TableOnline t;
    StateText s;
    t.r().link_gathered_at = t.clock;
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    t.o.session->end_reason = 6;
    t.o.room2_session_ended({vfnet::Session::ended, "no answer"});
    EXPECT_FALSE(t.r().seated);
    EXPECT_EQ(t.r().ended_token, s.token);
    EXPECT_TRUE(t.r().session_ended);
    EXPECT_LE(t.r().link_gathered_at, t.clock - t.o.room2_regather_ms);
    EXPECT_TRUE(t.logged("Rooms 2: the session with BOB didn't get going (no answer): ")) << t.all();
    EXPECT_TRUE(t.logged("; the lobby moves on"));
    // Nothing told for the session itself; but still shown PLAYING under the
    // token given back: "disconnect" at once, through the seat step run at
    // the end.
    EXPECT_EQ(t.count("seated with no session"), 1) << t.all();
    ASSERT_EQ(t.pending_count("result"), 1);
    EXPECT_EQ(t.pending("result")->body, ",\"winner\":\"disconnect\",\"n\":3");
    EXPECT_FALSE(t.o.session && t.o.session->state != 2);
}

}  // namespace
