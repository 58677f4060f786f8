// The seat step on states as the lobby sends them: taking a seat, the
// tokens a hostile lobby may send, waiting for the holder, the same two
// again or a new challenger, the "disconnect" rules, the notices, and the
// questions the step and the cards ask.
#include <functional>

#include "online/rooms2/room2.h"
#include "tests/online/rooms2/table_kit.h"

namespace {

using qvtest::LineEntry;
using qvtest::StateText;
using qvtest::TableOnline;

TEST(Rooms2Seat, AnOfferedSeatBecomesASessionOnTheRoomsLink) {
    TableOnline t;
    // Remembers which link the room starts with: the test follows this one object to the seat and
    // back again.
    vfnet::RoomLink* link = t.r().link.get();
    StateText s;
    s.phase = "CONNECTING";
    t.apply(s);
    ASSERT_TRUE(t.r().seated) << t.all();
    EXPECT_TRUE(t.o.session);
    EXPECT_EQ(t.o.mode, 1);
    EXPECT_TRUE(t.o.is_host);
    // One owner: the link left the room for the seat.
    EXPECT_EQ(t.o.room_link.get(), link);
    EXPECT_FALSE(t.r().link);
    // The session's id is the token read as a hexadecimal number.
    EXPECT_EQ(t.o.lobby_session_id, 0xa1u);
    EXPECT_EQ(t.r().session_token, s.token);
    EXPECT_EQ(t.t().seat_match_n, 3);
    EXPECT_EQ(t.r().opponent_name, "BOB");
    // The holder hosts: the shorter wait for its challenger.
    EXPECT_EQ(t.o.session->config.handshake_ms, 25000);
    EXPECT_TRUE(t.logged("Rooms 2: at the table with BOB (match 3, side a, the session's host): their addresses "))
        << t.all();
    // The lobby hears of the connecting once for the seat, not once for every state that shows it.
    EXPECT_EQ(t.requests("connecting"), 1);
    // The same state again takes nothing twice.
    t.apply(s);
    EXPECT_EQ(t.count("at the table with"), 1);
    // The seat ends: the link goes back to the room.
    t.o.stop(true, 0);
    // Not a new link but the same object, handed back by the session's end, so the room can use it
    // for its next seat.
    EXPECT_EQ(t.r().link.get(), link);
    EXPECT_FALSE(t.o.room_link);
    EXPECT_FALSE(t.r().seated);
}

// The room's rules go to its seat's boot block and no further: after the
// seat, what this program hosts carries the player's own.
TEST(Rooms2Seat, TheRoomsRulesEndWithTheSeat) {
    TableOnline t;
    // Rules count only once has_rules is set. The values that follow are all unlike the ones the
    // adapter is checked for after the room is left.
    t.r().has_rules = true;
    t.r().rule_dural = false;
    t.r().rule_stage = false;
    t.r().rule_ranking = 0;
    StateText s;
    t.apply(s);
    ASSERT_TRUE(t.r().seated) << t.all();
    // The sense turns round on the way: rule_dural false becomes dural_off true.
    EXPECT_TRUE(t.o.adapter.dural_off);
    EXPECT_EQ(t.o.adapter.stage_rule, 0);
    EXPECT_EQ(t.o.adapter.ranking_rule, 0);
    t.o.stop(true, 0);
    t.o.room2_leave();
    // Read after both the stop and the leave. What is back in place is no Dural exclusion, a stage
    // rule of -1 and a ranking rule of 2.
    EXPECT_FALSE(t.o.adapter.dural_off);
    EXPECT_EQ(t.o.adapter.stage_rule, -1);
    EXPECT_EQ(t.o.adapter.ranking_rule, 2);
}

// A hostile lobby's seat tokens: 1 to 64 hexadecimal digits whose first 16
// name a session other than 0, else the seat is given back, logged once.
TEST(Rooms2Seat, SeatTokensThatNameNoSessionAreGivenBack) {
    struct Case {
        const char* name;
        std::string token;
        std::uint64_t id;  // 0: given back
    };
    // Only the first 16 digits make the id, so the 17-digit token loses its last 1 and gives
    // 0x123456789abcdef0. The 64-digit one is not zero as a whole, but its first 16 digits are, so
    // it is given back. Fewer than 16 digits and capitals are both accepted.
    const std::vector<Case> cases = {
        {"all zero", "0000000000000000", 0},
        {"zero first 16, more after", "0000000000000000ff", 0},
        {"not hexadecimal", "00000000000000g1", 0},
        {"65 digits", std::string(64, '1') + "1", 0},
        {"17 digits", "123456789abcdef01", 0x123456789abcdef0ull},
        {"64 digits", std::string(63, '0') + "1" , 0},
        {"one digit", "7", 7},
        {"upper case", "00000000000000AB", 0xab},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        s.token = c.token;
        t.apply(s);
        // The second pass must change nothing: a refused token is not logged again, and a taken
        // one is not seated again.
        t.apply(s);
        if (c.id == 0) {
            EXPECT_FALSE(t.r().seated);
            EXPECT_FALSE(t.o.session);
            // The refused token is remembered, which lets a repeat of the same state be told from
            // a new offer.
            EXPECT_EQ(t.r().ended_token, c.token);
            EXPECT_EQ(t.count("a seat token that names no session"), 1) << t.all();
            // Giving a seat back must not cost the room its link, or the next offer would have
            // nothing to run on.
            EXPECT_TRUE(t.r().link);
        } else {
            EXPECT_TRUE(t.r().seated);
            EXPECT_EQ(t.o.lobby_session_id, c.id);
        }
    }
}

TEST(Rooms2Seat, AtMostSixteenPeerCandidatesAreKept) {
    TableOnline t;
    StateText s;
    s.cands.clear();
    // Ports 2000 to 2019. The first sixteen are kept, so 2015 is the last one named in the log and
    // 2016 the first one missing.
    for (int i = 0; i < 20; ++i)
        s.cands.push_back("127.0.0.1:" + std::to_string(2000 + i));
    t.apply(s);
    EXPECT_EQ(t.r().peer_cands.size(), 16u);
    // The log masks the last part of each address, so the port is what tells the candidates apart.
    EXPECT_TRUE(t.logged("127.0.0.x:2015")) << t.all();
    EXPECT_FALSE(t.logged("127.0.0.x:2016"));
}

TEST(Rooms2Seat, AChallengerWaitsForTheHoldersGameEightSecondsAtMost) {
    struct Case {
        const char* name;
        std::string side;
        // 0 and 1 are the lobby's false and true; -1 leaves the key out of the state. A missing
        // key means no wait, so a lobby that does not send it can't hold a challenger up.
        int hc;
        bool waits;
    };
    for (const Case& c : std::vector<Case>{{"challenger, hc false", "b", 0, true},
                                           {"challenger, hc true", "b", 1, false},
                                           {"challenger, no hc key", "b", -1, false},
                                           {"the holder itself", "a", 0, false}}) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        s.phase = "CONNECTING";
        s.side = c.side;
        s.role = c.side == "a" ? "host" : "guest";
        s.hc = c.hc;
        t.apply(s);
        EXPECT_EQ(t.r().seated, !c.waits);
        if (!c.waits)
            continue;
        // 4000 + 3900 = 7900 ms, just under the eight seconds; the 100 ms after the check reach
        // the limit, and the seat is taken without a new state.
        t.step(4000);
        t.step(3900);
        EXPECT_FALSE(t.r().seated);
        // Several frames have passed in the wait, and the line is there once.
        EXPECT_EQ(t.count("the holder's game not connecting yet"), 1) << t.all();
        t.step(100);
        EXPECT_TRUE(t.r().seated);
        // The challenger's handshake gets 50 s, twice the holder's 25 s.
        EXPECT_EQ(t.o.session->config.handshake_ms, 50000);
    }
    // hc turning true ends the wait at once.
    TableOnline t;
    StateText s;
    s.phase = "CONNECTING";
    s.side = "b";
    s.role = "guest";
    s.hc = 0;
    t.apply(s);
    EXPECT_FALSE(t.r().seated);
    // The clock does not move between the two states, so the seat can't come from the wait running
    // out.
    s.hc = 1;
    t.apply(s);
    EXPECT_TRUE(t.r().seated);
}

// A seat after a seat: the same pair replaying a void match, or a new one.
TEST(Rooms2Seat, TheSameTwoAgainOrANewChallenger) {
    // What the lobby says of the last match (last_n and why) together with the next opponent. The
    // new seat is match 4, so last_n 3 is the match just before it.
    struct Case {
        const char* name;
        std::string peer, why;
        int last_n;
        const char* logged;
        int notice;
    };
    // The same two again needs all three at once: the same opponent, the match just before as the
    // void one, and desync or disconnect as the reason. Any other mix counts as a new challenger
    // and raises notice 2 with the name.
    for (const Case& c : std::vector<Case>{
             {"void by desync, the next number", "BOB", "desync", 3, ", staying on: the same two again", 0},
             {"void by disconnect", "BOB", "disconnect", 3, ", staying on: the same two again", 0},
             {"void, an older number", "BOB", "desync", 2, ", staying on: a new challenger", 2},
             {"another opponent", "CAROL", "desync", 3, ", staying on: a new challenger", 2},
             {"void by connect", "BOB", "connect", 3, ", staying on: a new challenger", 2},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        t.apply(s);
        ASSERT_TRUE(t.r().seated);
        // Without a match under way there would be nothing for the new seat to end, and the
        // winner's line checked below would not be written.
        t.running();
        s.n = 4;
        // A fresh token is what shows a new seat, even where the opponent is the same.
        s.token = "00000000000000b2";
        s.peer = c.peer;
        s.b = c.peer;
        s.last_n = c.last_n;
        s.last_result = "void";
        s.last_why = c.why;
        t.apply(s);
        ASSERT_TRUE(t.r().seated);
        EXPECT_TRUE(t.logged(c.logged)) << t.all();
        EXPECT_EQ(t.r().notice_kind, c.notice);
        if (c.notice == 2) {
            EXPECT_EQ(t.r().notice_name, c.peer);
            // The notice stays for four seconds of the online clock.
            EXPECT_EQ(t.r().notice_until, t.clock + 4000);
        }
        // The running match ended as the winner's, the session left for the room.
        EXPECT_EQ(t.last_match_text(), "You won: you stay on");
        EXPECT_EQ(t.r().staying_side, c.notice == 2 ? "a" : "a");
    }
}

TEST(Rooms2Seat, TheSideThatStays) {
    // From the line, the holder the opponent: no line about it.
    {
        TableOnline t;
        StateText s;
        // The player begins in the line with no seat, so the state after it is a first seat and
        // not one that follows another.
        s.pos = 2;
        s.line = {{"CAROL", true}, {"ANN", true}};
        t.apply(s);
        s.pos = 0;
        s.side = "b";
        s.role = "guest";
        // The holder named by the lobby is side a, the opponent's side, so nothing contradicts the
        // side worked out and no line is logged.
        s.holder = "a";
        t.apply(s);
        EXPECT_EQ(t.r().staying_side, "a");
        EXPECT_FALSE(t.logged("the one who stays")) << t.all();
    }
    // From the line with no holder known: the opponent stays.
    {
        TableOnline t;
        StateText s;
        s.pos = 2;
        s.line = {{"CAROL", true}, {"ANN", true}};
        t.apply(s);
        s.pos = 0;
        s.side = "b";
        // A holder that is neither a nor b names no side, and staying_side is left empty.
        s.holder = "x";
        t.apply(s);
        EXPECT_EQ(t.r().staying_side, "");
    }
    // A new challenger: this player's own side stays.
    {
        TableOnline t;
        StateText s;
        // The lobby last named side b as the holder, but this player, on side a, is the one who
        // gets a new challenger. The player's own side wins, and the line records the difference.
        s.holder = "b";
        t.apply(s);
        t.running();
        s.n = 4;
        s.token = "00000000000000c3";
        s.peer = "CAROL";
        t.apply(s);
        EXPECT_EQ(t.r().staying_side, "a");
        EXPECT_TRUE(t.logged("Rooms 2: the one who stays is side a (the holder as last heard: b)")) << t.all();
    }
}

TEST(Rooms2Seat, TermsThatCannotBePlayedGiveTheSeatBack) {
    TableOnline t;
    StateText s;
    // The object under test runs vf4-online-27, so these terms name a version it can't play.
    s.as = "vf4-online-1";
    t.apply(s);
    EXPECT_FALSE(t.r().seated);
    EXPECT_FALSE(t.o.session);
    // As with a bad token, the seat is given back: its token is remembered and the link stays with
    // the room for a later offer.
    EXPECT_EQ(t.r().ended_token, s.token);
    EXPECT_TRUE(t.r().link);
    EXPECT_TRUE(t.logged("Rooms 2: the opponent's terms can't be played (vf4-online-1)")) << t.all();
}

TEST(Rooms2Seat, NoLinkLeavesTheRoom) {
    TableOnline t;
    // A seat can't be played without the link, and the room can't go on without it either, so the
    // state that offers a seat ends the room.
    t.r().link.reset();
    t.apply(StateText{});
    // The room object itself is gone after this, so t.r() can't be used any more in this test.
    EXPECT_FALSE(t.o.room2);
    EXPECT_TRUE(t.logged("Rooms 2: the room's link is gone: leaving the room"));
}

TEST(Rooms2Seat, ASessionNotGoingForThirtySecondsToldOnce) {
    TableOnline t;
    StateText s;
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    // A frame before the clock moves, so the 30 s are counted from here: 29999 ms is 1 ms short,
    // and the next one reaches the limit.
    t.step(0);
    t.step(29999);
    EXPECT_EQ(t.pending_count("result"), 0);
    t.step(1);
    ASSERT_EQ(t.pending_count("result"), 1) << t.all();
    // The body is the tail of the request, which is why it starts with a comma. It names no side
    // as winner, only the disconnect and the match it is for.
    EXPECT_EQ(t.pending("result")->body, ",\"winner\":\"disconnect\",\"n\":3");
    EXPECT_FALSE(t.r().seated);
    // Remembering the token keeps the same state from seating the player again right after the
    // session was given up.
    EXPECT_EQ(t.r().ended_token, s.token);
    EXPECT_TRUE(t.logged("Rooms 2: the session not going for 30 s, the table PLAYING: disconnect told"));
    // Nothing running at the table under a token given back: already told for 3.
    t.step(60000);
    // The seat, the token and match 3 are unchanged, so even after another minute no second result
    // is queued.
    t.apply(s);
    EXPECT_EQ(t.pending_count("result"), 1);
    EXPECT_EQ(t.count("disconnect told"), 1) << t.all();
}

// Seated with nothing running: at once for a token given back, after 5 s
// for the session's own token, 30 s after the telling for a token told
// before; at most once per match number.
TEST(Rooms2Seat, SeatedWithNothingRunning) {
    TableOnline t;
    StateText s;
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    t.o.stop(true, 0);  // the session went; the seat still shown
    t.step(0);
    // 4999 ms is 1 ms short of the five seconds given to a token whose session did run here.
    t.step(4999);
    EXPECT_EQ(t.pending_count("result"), 0);
    t.step(1);
    ASSERT_EQ(t.pending_count("result"), 1) << t.all();
    EXPECT_TRUE(t.logged("Rooms 2: seated with no session, the table playing match 3: disconnect told"));
    // Kept so that the same token with a higher match number can be recognised as the same two
    // playing on, where a remembered token would otherwise be refused.
    EXPECT_EQ(t.t().replay_token, s.token);
    // The table plays on under the token with the next number: taken again.
    s.n = 4;
    t.apply(s);
    EXPECT_TRUE(t.logged("Rooms 2: the same two play on (match 4): their session started again")) << t.all();
    EXPECT_TRUE(t.r().seated);

    // A token given back is told at once, once per number.
    TableOnline g;
    StateText bad;
    bad.token = "0000000000000000";
    g.apply(bad);
    // One frame is enough: this token never had a session, so there is none to wait for.
    g.step(0);
    EXPECT_EQ(g.pending_count("result"), 1) << g.all();
    g.step(1000);
    // Match 3 has been told, so the same state a second later tells nothing more.
    g.apply(bad);
    EXPECT_EQ(g.count("seated with no session"), 1);
    // The next number for the same token: 30 s after the telling.
    bad.n = 4;
    g.apply(bad);
    // The telling was at 0 s, and 1 + 28 = 29 s have passed since, so match 4 is not told yet; the
    // next second completes the 30.
    g.step(28000);
    EXPECT_EQ(g.count("seated with no session"), 1);
    g.step(1000);
    EXPECT_EQ(g.count("seated with no session"), 2) << g.all();
    // Each number is told once, so waiting longer under match 4 adds nothing.
    g.step(100000);
    EXPECT_EQ(g.count("seated with no session"), 2);
}

TEST(Rooms2Seat, AStateFromBeforeTheSeatIsLoggedOncePerNumber) {
    TableOnline t;
    StateText s;
    s.n = 5;
    t.apply(s);
    ASSERT_TRUE(t.r().seated);
    // Puts the room's match number behind the seat's 5, as a late state would, and then runs the
    // seat step directly so that no newer state can correct it.
    t.r().match_n = 4;
    // Two passes with the same old number must leave one line between them.
    t.o.room2_seat_step();
    t.o.room2_seat_step();
    EXPECT_TRUE(t.r().seated);
    EXPECT_EQ(t.count("Rooms 2: a state from before this seat (match 4 < 5): the seat kept"), 1) << t.all();
}

TEST(Rooms2Seat, TheOpponentLeavingTheTable) {
    struct Case {
        const char* name;
        bool running;
        // Bit masks: 1 is this player, 2 the other one, 3 both.
        std::uint8_t in, remaining;
        bool both;
        const char* line;
    };
    // The winner's line needs a running match in which this player alone is in for the next game.
    // With both in, neither in or the other one in, the result is a win by forfeit, and with
    // nothing running no line is written.
    for (const Case& c : std::vector<Case>{
             {"this player in for the next game", true, 1, 1, true, "You won: you stay on"},
             {"both still in", true, 3, 3, true, "BOB left: you win by forfeit"},
             {"no game began", true, 0, 3, false, "BOB left: you win by forfeit"},
             {"the other one stays in", true, 2, 2, true, "BOB left: you win by forfeit"},
             {"not running", false, 0, 3, false, ""},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        t.apply(s);
        if (c.running)
            t.running();
        t.game_view(c.in, c.both, -1, false, c.remaining);
        // Without a token and with side b empty, the state shows this player alone at the table.
        s.token.clear();
        s.b.clear();
        t.apply(s);
        EXPECT_FALSE(t.r().seated);
        EXPECT_TRUE(t.r().link);
        EXPECT_TRUE(t.logged("Rooms 2: the other player's no longer at the table: the session ended"));
        EXPECT_EQ(t.last_match_text(), c.line);
    }
}

TEST(Rooms2Seat, BackInTheLine) {
    struct Case {
        const char* name;
        // The name the new state shows on side a, the side this player had; empty if nobody has
        // taken it.
        std::string on_my_side;
        std::vector<LineEntry> line;
        std::string result, winner;
        bool ready;
        int notice;
        const char* record;
    };
    // The next player is the one now on this player's old side, else the first READY one in the
    // line. Where CAROL is not READY there is nobody to name, so no notice is raised. For a
    // forfeit the winning side is in its own field and not in the result.
    for (const Case& c : std::vector<Case>{
             {"lost, my side taken", "DAN", {{"CAROL", true}, {"ANN", true}}, "b", "", true, 1,
              "YOU LOST: NEXT IS DAN"},
             {"lost, the first READY next", "", {{"CAROL", true}, {"ANN", true}}, "b", "", true, 1,
              "YOU LOST: NEXT IS CAROL"},
             {"lost, nobody next, READY", "", {{"CAROL", false}, {"ANN", false}}, "b", "", true, 0,
              "Back to the end of the line, watching the room"},
             {"AWAY", "", {{"CAROL", false}, {"ANN", false}}, "b", "", false, 0,
              "AWAY: you keep your place in line. READY: ON on the room page to play."},
             {"won, sent back: no notice", "DAN", {{"CAROL", true}, {"ANN", true}}, "a", "", true, 0,
              "YOU LOST: NEXT IS DAN"},
             {"forfeit lost", "", {{"CAROL", true}, {"ANN", true}}, "forfeit", "b", true, 1,
              "YOU LOST: NEXT IS CAROL"},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        StateText s;
        t.apply(s);
        t.running();
        s.pos = 2;
        s.line = c.line;
        s.ready = c.ready;
        s.a = c.on_my_side;
        // Match 3 is the one this seat was for, so the lobby's result is taken as the result of
        // the match just played.
        s.last_n = 3;
        s.last_result = c.result;
        s.last_winner = c.winner;
        t.apply(s);
        EXPECT_FALSE(t.r().seated);
        EXPECT_EQ(t.r().notice_kind, c.notice);
        EXPECT_EQ(t.last_match_text(), c.record);
        EXPECT_TRUE(t.logged("Rooms 2: back in the line (2 of 2)")) << t.all();
        // Cleared with the seat, so the next opponent is not shown under the old name.
        EXPECT_TRUE(t.r().opponent_name.empty());
    }
}

TEST(Rooms2Seat, NoticesAndTheCall) {
    TableOnline t;
    StateText s;
    s.token.clear();
    s.pos = 2;
    s.line = {{"CAROL", false}, {"ANN", true}};
    t.apply(s);
    // First READY in line with both seats taken: notice 3, once.
    EXPECT_EQ(t.r().notice_kind, 3);
    EXPECT_EQ(t.r().notice_until, t.clock + 4000);
    // Cleared by hand, so that the same state applied again would show if it raised the notice a
    // second time.
    t.r().notice_kind = 0;
    t.apply(s);
    EXPECT_EQ(t.r().notice_kind, 0);
    // Not with a seat free.
    TableOnline u;
    s.b.clear();
    u.apply(s);
    EXPECT_EQ(u.r().notice_kind, 0);
    // The call: logged once per call, the test key's press 1 s on.
    for (const char* key : {"now", "esc", "away", ""}) {
        SCOPED_TRACE(key);
        TableOnline c;
        c.o.room2_test_key = key;
        StateText w = s;
        // The copy comes from a state whose side b was emptied above, so the seat is filled again.
        w.b = "BOB";
        w.call_pos = 2;
        w.call_you = true;
        c.apply(w);
        // The same call in a second state, which must not be logged again.
        c.apply(w);
        EXPECT_EQ(c.count("Rooms 2: getting ready: seated in 15 s (AWAY: the menu's SKIP THIS TURN)"), 1) << c.all();
        // "now" and "esc" plan a press one second after the call; "away" and no key leave the time
        // at 0.
        const bool press = std::string(key) == "now" || std::string(key) == "esc";
        EXPECT_EQ(c.t().test_press_at, press ? c.clock + 1000 : 0);
        // A state without a call ends the first one. The same position called afterwards is then a
        // new call and is logged again, which makes two.
        w.call_pos = 0;
        c.apply(w);
        w.call_pos = 2;
        c.apply(w);
        EXPECT_EQ(c.count("Rooms 2: getting ready"), 2) << c.all();
    }
}

TEST(Rooms2Seat, PollDue) {
    TableOnline t;
    t.r().has_state = true;
    // Exactly 2000 ms since the last state is not late yet; 2001 is.
    t.r().last_state_at = t.clock - 2000;
    t.r().poll_at = t.clock + 9000;
    EXPECT_FALSE(t.o.room2_poll_due());
    t.r().last_state_at = t.clock - 2001;
    EXPECT_TRUE(t.o.room2_poll_due());
    // The poll planned for 9 s ahead is brought forward to now, so asking the question also
    // changes the plan.
    EXPECT_EQ(t.r().poll_at, t.clock);
    t.o.room2.reset();
    // With no room the answer is no, so the question can be asked after leaving.
    EXPECT_FALSE(t.o.room2_poll_due());
}

TEST(Rooms2Seat, AtTheTable) {
    struct Case {
        const char* name;
        bool seated;
        bool call, called;
        bool anyone_ready;
        // The last match whose result was told, -1 for none, and the match the table shows.
        int sent, n;
        std::string phase;
        bool expect;
    };
    // A told match counts while the table shows it as READY or DECIDED, and so does the one after
    // it while PLAYING (3 told, 4 shown); two further on does not. A call for somebody else counts
    // even with nothing told, and a player who is called does not.
    for (const Case& c : std::vector<Case>{
             {"not seated", false, true, false, true, 3, 3, "READY", false},
             {"a call for somebody else", true, true, false, false, -1, 3, "EMPTY", true},
             {"called itself, nobody READY", true, true, true, false, 3, 3, "READY", false},
             {"told, READY", true, false, false, true, 3, 3, "READY", true},
             {"told, DECIDED", true, false, false, true, 3, 3, "DECIDED", true},
             {"told, CONNECTING", true, false, false, true, 3, 3, "CONNECTING", false},
             {"the next one playing", true, false, false, true, 3, 4, "PLAYING", true},
             {"two on", true, false, false, true, 3, 5, "PLAYING", false},
             {"nothing told", true, false, false, true, -1, 0, "PLAYING", false},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        Online::Room2& r = t.r();
        r.seated = c.seated;
        r.has_call = c.call;
        r.called = c.called;
        // A line of one, so that its READY flag alone decides whether anybody is READY.
        r.line = {{"CAROL", "", c.anyone_ready}};
        t.t().result_sent_n = c.sent;
        r.match_n = c.n;
        r.phase = c.phase;
        EXPECT_EQ(t.o.room2_at_table(), c.expect);
    }
}

TEST(Rooms2Seat, CardStreak) {
    struct Case {
        const char* name;
        int mode;
        bool seated;
        int streak;
        std::string side;
        // The match the card's streak came with, the match of this seat, and the pair of players
        // the streak belongs to against the pair last seen.
        int card_n, seat_n, pair, pair_seen;
        int p1, p2;
    };
    // The streak goes to the holder's side, and the other side shows 0. At the table it must not
    // be older than the seat: 4 against 5 gives 0, while 6 is taken. A watcher's streak goes by
    // the pair instead, so 1 against 9 does no harm there.
    for (const Case& c : std::vector<Case>{
             {"side a holds", 3, true, 2, "a", 5, 5, 0, 0, 2, 0},
             {"side b holds", 3, true, 4, "b", 6, 5, 0, 0, 0, 4},
             {"a streak of 0", 3, true, 0, "a", 5, 5, 0, 0, 0, 0},
             {"from before the seat", 3, true, 2, "a", 4, 5, 0, 0, 0, 0},
             {"not seated", 3, false, 2, "a", 5, 5, 0, 0, 0, 0},
             {"no side", 3, true, 2, "", 5, 5, 0, 0, 0, 0},
             {"watching, the same pair", 4, false, 3, "b", 1, 9, 2, 2, 0, 3},
             {"watching, another pair", 4, false, 3, "b", 1, 9, 2, 3, 0, 0},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        Online::Room2& r = t.r();
        r.has_state = true;
        r.seated = c.seated;
        r.pair_changes_seen = c.pair_seen;
        Room2Table& k = t.t();
        k.card_streak = c.streak;
        k.card_holder_side = c.side;
        k.card_match_n = c.card_n;
        k.seat_match_n = c.seat_n;
        k.card_pair = c.pair;
        // The last argument picks the side: false asks for the first player's card and true for
        // the second's.
        EXPECT_EQ(Online::room2_card_streak(c.mode, &r, false), c.p1);
        EXPECT_EQ(Online::room2_card_streak(c.mode, &r, true), c.p2);
    }
    // The question has no object of its own and accepts a missing room, for which it gives 0.
    EXPECT_EQ(Online::room2_card_streak(3, nullptr, false), 0);
}

// The board still finishing the decided match holds a new seat back.
TEST(Rooms2Seat, BoardFinishing) {
    struct Case {
        const char* name;
        std::uint8_t in;
        bool armed;
        double e_ms;
        std::uint32_t frames;
        double apart_ms;  // how long ago the two came apart; <0 not yet
        bool expect;
    };
    // With both still in, the hold ends when 25 s and 1438 frames have both passed, or at 55 s
    // whatever the frames. Once the two are apart it lasts 2 s more, and that only while the board
    // is in play.
    for (const Case& c : std::vector<Case>{
             {"both in, early", 3, true, 1000, 50, -1, true},
             {"both in, 25 s but few frames", 3, true, 25000, 1437, -1, true},
             {"both in, 25 s and 1438 frames", 3, true, 25000, 1438, -1, false},
             {"both in, 24.9 s and many frames", 3, true, 24900, 5000, -1, true},
             {"both in, 55 s", 3, true, 55000, 10, -1, false},
             {"apart, in play, 1.9 s", 1, true, 1000, 50, 1900, true},
             {"apart, in play, 2 s", 1, true, 1000, 50, 2000, false},
             {"apart, not in play", 1, false, 1000, 50, 0, false},
         }) {
        SCOPED_TRACE(c.name);
        TableOnline t;
        t.apply(StateText{});
        t.running();
        t.game_view(c.in, true, c.armed ? -1 : 1, c.armed);
        Room2Table& k = t.t();
        k.decided_seen = true;
        // The decision is placed in the past instead of stepping the clock, so no frame runs and
        // changes the state under test.
        k.decided_seen_at = t.clock - c.e_ms;
        k.decided_seen_frame = 100;
        // Counted from the frame of the decision, 100, so 1437 in a row means frame 1537.
        t.o.session->frame = 100 + c.frames;
        // 0 stands for not apart yet, so a time is filled in only for the rows where the two have
        // come apart.
        t.o.room2_apart_since = c.apart_ms < 0 ? 0 : t.clock - c.apart_ms;
        EXPECT_EQ(t.o.room2_board_finishing(), c.expect);
        if (c.in == 3) {
            // While both are in there is no such moment, and asking must not set one.
            EXPECT_EQ(t.o.room2_apart_since, 0);
        }
    }
}

TEST(Rooms2Seat, ASeatOfferedWhileTheBoardFinishesWaitsForIt) {
    TableOnline t;
    StateText s;
    t.apply(s);
    t.running();
    t.game_view(3, true, -1, true);
    Room2Table& k = t.t();
    // The decision is seen at this very moment, with both still in, so neither the time nor the
    // frames are anywhere near enough.
    k.decided_seen = true;
    k.decided_seen_at = t.clock;
    k.decided_seen_frame = 0;
    s.n = 4;
    s.token = "00000000000000d4";
    s.peer = "CAROL";
    t.apply(s);
    // Still the first seat's token: the offer is held back, not refused.
    EXPECT_EQ(t.r().session_token, "00000000000000a1");
    // 2000 frames and the 25 s that follow meet both limits together. The frame then takes the
    // waiting seat from the state already held, with no new one from the lobby.
    t.o.session->frame = 2000;
    t.step(25000);
    EXPECT_EQ(t.r().session_token, "00000000000000d4") << t.all();
}

}  // namespace
