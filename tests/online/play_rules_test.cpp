// The status line, the Start scan and the Rooms 2 seat rules on one online
// object whose session runs on an in-memory link, with the game scripted
// through the probe seam.
#include <gtest/gtest.h>

#include "online/online.h"
#include "online/play_texts.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_match.h"
#include "tests/support/net_memory_link.h"
#include "ui/overlay/net_overlay.h"
#include "tests/support/online_parts.h"

namespace {

// The process's test pick list is read once, at the first select rules.
const int pick_env = (::setenv("VF4_ROOM2_PICK", "1,3,2;0,0", 1), 0);

using qv::net::FakeGame;
using qv::net::MemoryLink;

// The probe callbacks capture this, so a Rig has to stay where it was built. The game and both
// links are declared before online, so they are destroyed after it, while its session still holds
// pointers to link and game.
struct Rig {
    qv::net::VirtualClock clock{0};
    FakeGame game;
    MemoryLink link, other;
    Online online;
    naomi2::Vf4MatchState match{};
    naomi2::Vf4RoundState round{};
    bool round_readable = false;
    std::vector<std::string> log;

    // In these tests the host is player 1 and the other side is player 2, so the argument decides
    // which player the scripted local inputs belong to.
    explicit Rig(bool host = true) {
        MemoryLink::pair(link, other);
        other.deliver = false;
        online.game = &game;
        online.is_host = host;
        online.log_sink = [this](const std::string& l) { log.push_back(l); };
        // The probe copies match out on every call, so a test can change r.match between two calls
        // and the next one sees the new values.
        online.probes.match_state = [this](naomi2::Vf4MatchState& m) {
            m = match;
            return true;
        };
        // Round state counts as unreadable until a test sets round_readable, which keeps the
        // select rules out of the tests that don't script a round.
        online.probes.round_state = [this](naomi2::Vf4RoundState& r) {
            r = round;
            return round_readable;
        };
        online.probes.settings = [](naomi2::GameSettings& g) {
            g[naomi2::Setting::rounds_player] = 3;
            return true;
        };
        vfnet::Session::Config c;
        // The interval is 1073741824, far above the longest input history here, which is 6301
        // frames.
        c.hash_interval = 1 << 30;
        online.session = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"g", "v", 1, "A", ""}, c,
                                                          host, std::vector<std::uint8_t>{});
        // The status cases overwrite this with 1 or 2 where they need to; the "playing" case keeps
        // 3.
        online.mode = 3;
    }
    vfnet::Session& s() { return *online.session; }
    bool logged(const std::string& part) const {
        for (const auto& l : log)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST(OnlineStatus, TextsByState) {
    struct Case {
        const char* what;
        std::function<void(Online&)> set;
        std::string want;
    };
    // Each setter changes a running Rig rather than building a state from nothing, so a field it
    // leaves alone keeps the Rig's value. The wanted texts also fix the formatting: names are put
    // in upper case (ann becomes ANN), room codes are split after three letters, and the pool
    // count leaves this player out (3 in the pool gives "2 more", 1 gives no count).
    const std::vector<Case> cases = {
        {"no session", [](Online& o) { o.session.reset(); o.mode = 1; }, ""},
        {"hosting, nobody", [](Online& o) { o.mode = 1; }, "Waiting for a player to join..."},
        {"hosting, a name", [](Online& o) { o.mode = 1; o.peer_name = "ann"; }, "ANN is joining..."},
        {"joining, address", [](Online& o) { o.mode = 2; match_of(o).peer_address = "10.0.0.2:7700"; },
         "Connecting to 10.0.0.2:7700..."},
        {"joining, started", [](Online& o) { o.mode = 2; o.session->game_begun = true; }, "Starting the game..."},
        {"playing", [](Online& o) { o.peer_name = "BOB"; }, "Playing BOB"},
        {"pool of one", [](Online& o) { o.lobby_matched = true; o.lobby_phase = 5; o.pool_players = 1; },
         "Looking for an opponent near you..."},
        {"pool of three", [](Online& o) { o.lobby_matched = true; o.lobby_phase = 5; o.pool_players = 3; },
         "Looking for an opponent near you (2 more searching)..."},
        {"a notice", [](Online& o) {
             // The phase is 5, as in the two pool cases, yet the notice is expected in place of
             // the searching text.
             o.lobby_matched = true;
             o.lobby_phase = 5;
             o.notice = tr::make_line(std::string("too far"));
         }, "too far"},
        {"second of three in line", [](Online& o) {
             o.lobby_matched = true;
             o.lobby_phase = 4;
             o.room_code = "ABCDEF";
             o.queue_position = 2;
             o.queue_size = 3;
         }, "In line for room ABC-DEF: 2 of 3. You play the host when it's your turn."},
        {"waiting for a reopen", [](Online& o) {
             // Phase 4 is also the phase of the line case above. Here the wait runs until 10 and
             // the clock stands at 5, so it is still on and its text is the one shown.
             o.lobby_matched = true;
             o.lobby_phase = 4;
             o.room_code = "ABCDEF";
             o.join_wait_until_ms = 10;
             o.now_ms = 5;
             o.rematch_peer_name = "cy";
         }, "Waiting for CY to open room ABC-DEF again..."},
        {"ping check, nameless", [](Online& o) { o.lobby_matched = true; o.ping_check = true; },
         "Connected to your opponent: checking the ping..."},
        {"a code room open", [](Online& o) { o.lobby_matched = true; o.lobby_phase = 3; },
         "Send it to your opponent: they choose Online > Enter code and type it"},
        {"phase outside", [](Online& o) { o.lobby_matched = true; o.lobby_phase = 9; o.mode = 1; },
         "Waiting for a player to join..."},
    };
    // A new Rig for each case keeps one setter's fields from reaching the next case.
    for (const Case& c : cases) {
        Rig r;
        c.set(r.online);
        EXPECT_EQ(r.online.status_text(), c.want) << c.what;
    }
}

TEST(OnlineStatus, NextInTheRoomsLine) {
    // No Rig is needed, since the label is worked out from room2 alone. The result lands in
    // ui::net_stats(), which outlives the object, so each step checks what the latest call wrote
    // there.
    Online o;
    o.room2 = std::make_unique<Online::Room2>();
    o.room2->has_state = true;
    o.room2_next_label();
    EXPECT_EQ(ui::net_stats().next_name, "");
    EXPECT_FALSE(ui::net_stats().next_is_me);
    // Line positions count from 1. AL's flag is false, so AL is passed over and BO at position 2
    // is next. This player at position 3 is therefore not next, and at position 2 is.
    o.room2->line = {{"AL", "", false}, {"BO", "", true}, {"CY", "", true}};
    o.room2->line_pos = 3;
    o.room2_next_label();
    EXPECT_EQ(ui::net_stats().next_name, "BO");
    EXPECT_FALSE(ui::net_stats().next_is_me);
    o.room2->line_pos = 2;
    o.room2_next_label();
    EXPECT_TRUE(ui::net_stats().next_is_me);
    // A call overrides the scan of the line: with call_pos 3 the name is CY, although BO still
    // stands earlier with the flag set.
    o.room2->has_call = true;
    o.room2->call_pos = 3;
    o.room2->line_pos = 3;
    o.room2->called = true;
    o.room2_next_label();
    EXPECT_EQ(ui::net_stats().next_name, "CY");
    EXPECT_TRUE(ui::net_stats().next_is_me);
}

TEST(OnlineStart, FirstPressesAndRejoins) {
    {
        Rig r;  // both on the first frame
        // 256 is the Start bit, and the index in the vector is the frame number, so this is a
        // press on frame 0.
        r.s().local_inputs = {256};
        r.s().peer_inputs = {256};
        EXPECT_EQ(r.online.start_pressed(), 0);
        EXPECT_TRUE(match_of(r.online).start_seen[0] && match_of(r.online).start_seen[1]);
    }
    {
        // This Rig and the next hold the same situation seen from the two sides. The answer is
        // relative to the viewer: 2 when the other side's Start is missing, 1 when this side's own
        // is missing, and 0 when neither is.
        Rig g(false);  // this side is player 2 and has pressed; player 1 has not
        g.s().local_inputs = {0, 256};
        g.s().peer_inputs = {0, 0};
        EXPECT_EQ(g.online.start_pressed(), 2);
        Rig h(true);
        h.s().local_inputs = {0, 0};
        h.s().peer_inputs = {0, 256};
        EXPECT_EQ(h.online.start_pressed(), 1);
    }
    struct Case {
        std::size_t press;
        bool found_back;
    };
    // Player 2 left at frame 5000. A press at 4900, 100 frames earlier, still counts as a wish to
    // rejoin; one at 4800, 200 frames earlier, is too old.
    for (const Case c : {Case{4900, true}, Case{4800, false}}) {
        Rig r;
        match_of(r.online).start_seen[0] = match_of(r.online).start_seen[1] = 1;
        // The first-press scan is set beyond the end of both histories, so only the rejoin scan
        // can find the press.
        match_of(r.online).start_scan[0] = match_of(r.online).start_scan[1] = 6000;
        r.online.both_joined = true;
        // The sides are a bit mask: 1 is player 1, 2 is player 2 and 3 is both.
        r.online.live_rounds.last_sides = 1;  // player 2 is out
        r.online.live_rounds.candidate_sides = 1;
        match_of(r.online).left_at[1] = 5000;
        r.s().local_inputs.assign(5000, 0);
        r.s().peer_inputs.assign(5000, 0);
        r.s().peer_inputs[c.press] = 256;
        r.match.p1_present = 1;
        // 4 asks for Start from a player who is out. Once a press is found the answer drops to 0,
        // as there is nothing more to ask for.
        EXPECT_EQ(r.online.start_pressed(), c.found_back ? 0 : 4) << c.press;
        EXPECT_EQ(match_of(r.online).rejoin_pressed[1] != 0, c.found_back) << c.press;
        // The scan ends at 5000, the length of the histories, whether or not it found a press, so
        // the same frames are not read again.
        EXPECT_EQ(match_of(r.online).rejoin_scan[1], 5000u);
    }
    {
        Rig r;  // a press at 6000 the game doesn't take by 6301
        match_of(r.online).start_seen[0] = match_of(r.online).start_seen[1] = 1;
        match_of(r.online).start_scan[0] = match_of(r.online).start_scan[1] = 7000;
        r.online.both_joined = true;
        r.online.live_rounds.last_sides = 1;
        r.online.live_rounds.candidate_sides = 1;
        match_of(r.online).left_at[1] = 5990;
        match_of(r.online).rejoin_scan[1] = 5990;
        r.s().local_inputs.assign(6301, 0);
        // The peer's history ends with the press at index 6000 while the local one already runs to
        // 6301, so the first call can judge no frame later than 6000.
        r.s().peer_inputs.assign(6001, 0);
        r.s().peer_inputs[6000] = 256;
        EXPECT_EQ(r.online.start_pressed(), 0);
        EXPECT_EQ(match_of(r.online).rejoin_frame[1], 6000u);
        // Now 301 frames have passed since the press and the scripted match still shows no player
        // 2, so the press is given up and the scan has moved on to 6301.
        r.s().peer_inputs.resize(6301, 0);
        EXPECT_EQ(r.online.start_pressed(), 4);  // asked again
        EXPECT_EQ(match_of(r.online).rejoin_scan[1], 6301u);
    }
}

TEST(OnlineStart, RematchReady) {
    Rig r;
    match_of(r.online).start_seen[0] = match_of(r.online).start_seen[1] = 1;
    match_of(r.online).start_scan[0] = match_of(r.online).start_scan[1] = 100;
    r.online.both_joined = true;
    // With one side remaining, a rematch needs a Start from the player who left; without a press
    // after frame 50 it is not ready.
    r.online.remaining = 1;  // player 2 dropped out
    r.online.live_rounds.last_sides = 1;
    r.online.live_rounds.candidate_sides = 1;
    match_of(r.online).left_at[1] = 50;
    r.s().local_inputs.assign(100, 0);
    r.s().peer_inputs.assign(100, 0);
    EXPECT_FALSE(r.online.rematch_ready());
    // The new entry is frame 100, the first one the scan has not yet read.
    r.s().peer_inputs.push_back(256);
    r.s().local_inputs.push_back(0);
    EXPECT_TRUE(r.online.rematch_ready());
    // The press found above is still on record, but with no side left in the game it no longer
    // makes a rematch ready.
    r.online.live_rounds.last_sides = 0;  // player 1 has left too
    r.online.live_rounds.candidate_sides = 0;
    EXPECT_FALSE(r.online.rematch_ready());
}

// A seated rig: the session runs, both joined unless told otherwise.
struct Seated : Rig {
    explicit Seated(bool host = true, bool joined = true) : Rig(host) {
        online.room2 = std::make_unique<Online::Room2>();
        online.room2->seated = true;
        // The seat letter has to agree with the host flag: seat a is player 1 and seat b is player
        // 2.
        online.room2->seat_side = host ? "a" : "b";
        online.both_joined = joined;
        s().state = 1;
    }
};

TEST(OnlineSeat, LosersStartWaitsForAPollThenPressesThreeFrames) {
    Seated r;
    // With three rounds to win, 1-3 means that player 1, this side, has lost the match.
    r.online.rounds_to_win = 3;
    r.online.live_rounds.candidate_scores[0] = 1;
    r.online.live_rounds.candidate_scores[1] = 3;
    r.online.room2->last_state_at = r.online.now_ms;  // a fresh state: no poll due
    // No poll is due: the press goes through at once.
    EXPECT_EQ(r.online.seat_rules(256) & 256, 256);
    EXPECT_TRUE(match_of(r.online).lost_last);
    EXPECT_TRUE(r.online.room2->loser_start);
    // A held press released: Start on this frame and two more.
    match_of(r.online).rematch_hold = 5;
    EXPECT_EQ(r.online.seat_rules(0) & 256, 256);
    EXPECT_EQ(r.online.seat_rules(0) & 256, 256);
    EXPECT_EQ(r.online.seat_rules(0) & 256, 256);
    // The press is counted in calls, not frames: the input history never grows here, and the
    // fourth call is the first without Start.
    EXPECT_EQ(r.online.seat_rules(0) & 256, 0);
}

TEST(OnlineSeat, AutomaticStartForSeatB) {
    Seated g(false, false);
    std::vector<int> pressed;
    for (int n = 0; n < 150; ++n) {
        // The length of the history is the current frame number, so resizing it to n before the
        // call plays frame n.
        g.s().local_inputs.resize(std::size_t(n));
        if (g.online.seat_rules(0) & 256)
            pressed.push_back(n);
    }
    ASSERT_FALSE(pressed.empty());
    EXPECT_EQ(pressed.front(), 61);
    // With no button held, seat b presses Start for three frames out of every 40, first at 61: 61
    // + 40 = 101 and 101 + 40 = 141.
    EXPECT_EQ(pressed, (std::vector<int>{61, 62, 63, 101, 102, 103, 141, 142, 143}));
}

TEST(OnlineSeat, TestPicksAtTheSelect) {
    Seated r;
    r.online.rounds_to_win = 3;
    // Ten stored inputs make this frame 10, which is the value select_start takes below.
    r.s().local_inputs.assign(10, 0);
    // Before the seat's first select, the word keeps only its Start.
    r.online.both_joined = false;
    // The word carries Start (256), buttons (7) and a direction (64); masking Start out shows that
    // the other bits were removed.
    EXPECT_EQ(r.online.seat_rules(256 | 7 | 64) & ~256, 0);
    r.online.both_joined = true;
    // At the select with a pick to steer to and no cell read: the word is blanked.
    r.round_readable = true;
    // In these tests phase 1 is the select, and moving from 1 to another phase is what ends it.
    r.round.phase = 1;
    EXPECT_EQ(r.online.seat_rules(7), 0);
    EXPECT_EQ(r.online.select_phase, 1);
    EXPECT_EQ(r.online.select_start, 10u);
    // Leaving it counts a select, so the next one takes the next pick.
    r.round.phase = 2;
    // Outside the select the player's own word passes through unchanged.
    EXPECT_EQ(r.online.seat_rules(7), 7);
    EXPECT_EQ(r.online.select_phase, 2);
    EXPECT_EQ(match_of(r.online).select_count, 1u);
}

TEST(OnlineSeat, SteeringWords) {
    struct Case {
        int row, column;
        Online::Pick target;
        int t;
        unsigned short word;
    };
    // The direction bits are 8 right, 16 left, 32 down and 64 up. With 8 columns, d is (target -
    // column + 8) % 8: from 7 to 2 that is 3, so right is shorter, and from 1 to 6 it is 5, so
    // left is.
    const std::vector<Case> cases = {
        {0, 7, {0, 0, 0, -1}, 0, 8},   // d = 1: right, round the end
        {0, 7, {0, 2, 0, -1}, 1, 8},   // d = 3, 8 - d = 5: right
        {0, 1, {0, 6, 0, -1}, 0, 16},  // d = 5: left
        {0, 1, {0, 6, 0, -1}, 2, 0},   // moves only on t 0 and 1
        {2, 3, {0, 3, 0, -1}, 0, 64},  // up first when the column is the target's
        {0, 3, {2, 0, 0, -1}, 1, 32},  // down when the target is in column 0
    };
    for (const Case& c : cases) {
        bool pressed = false;
        std::int32_t attempts = 0;
        EXPECT_EQ(steer_word(c.row, c.column, c.target, 8, c.t, 16, pressed, attempts), c.word)
            << c.row << "," << c.column << " to " << c.target.row << "," << c.target.column << " t" << c.t;
    }
    // On the cell with period 16: buttons on t 3 and 4, button 4 for none, once a period.
    bool pressed = false;
    std::int32_t attempts = 0;
    const Online::Pick none{1, 3, 0, -1}, two{1, 3, 2 | 256, -1};
    std::vector<unsigned short> words;
    for (int t = 0; t < 16; ++t)
        words.push_back(steer_word(1, 3, none, 8, t, 16, pressed, attempts));
    // Two frames of the button make one press, so attempts goes up by 1, and pressed is false
    // again when the period ends, ready for the next try.
    EXPECT_EQ(words, (std::vector<unsigned short>{0, 0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(pressed);
    EXPECT_EQ(attempts, 1);
    // A pick that names its own buttons sends them, here with Start added, in place of button 4.
    EXPECT_EQ(steer_word(1, 3, two, 8, 3, 16, pressed, attempts), 2 | 256);
    Seated r;
    r.s().config.input_delay = 2;
    // A delay of 2 gives 2 * 2 + 8 = 12, so the floor of 16 wins; the result only grows once the
    // delay is above 4.
    EXPECT_EQ(std::max(16, 2 * r.s().config.input_delay + 8), 16);
}

TEST(OnlineSeat, GameStateLine) {
    Seated r;
    r.online.rounds_to_win = 3;
    r.online.live_rounds.candidate_sides = 3;
    r.s().local_inputs.assign(500, 0);
    r.online.seat_after_frame();
    EXPECT_TRUE(r.logged("online: the game: in it both, rounds 0-0 (frame 500, this player 1, rounds to win 3)"));
    const std::size_t lines = r.log.size();
    r.online.seat_after_frame();
    // The line is written when the state differs from the last one logged, so calling this every
    // frame does not flood the log.
    EXPECT_EQ(r.log.size(), lines);  // unchanged: no line
}

}  // namespace
