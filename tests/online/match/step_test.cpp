// The per-field step's rules on one online object whose session runs on an
// in-memory link: scheduling, predictions, the rollback's keep/drop rule,
// the input wait, the time sync hold, the result rule and the round log.
#include <gtest/gtest.h>

#include "online/online.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_match.h"
#include "tests/support/net_memory_link.h"
#include "tests/support/online_parts.h"

namespace {

using qv::net::FakeGame;
using qv::net::MemoryLink;

// A FakeGame that reports each frame it runs as the adapter does.
struct HookedGame : FakeGame {
    Online* online = nullptr;
    void advance(const unsigned short* words, bool replay) override {
        FakeGame::advance(words, replay);
        if (online->adapter.on_frame)
            online->adapter.on_frame(int(frame()));
    }
};

struct Rig {
    qv::net::VirtualClock clock{0};
    HookedGame game;
    MemoryLink link, other;
    Online online;
    naomi2::Vf4MatchState match{};
    bool match_readable = true;
    int rounds_setting = 3;

    Rig() {
        MemoryLink::pair(link, other);
        other.deliver = false;
        game.online = &online;
        online.game = &game;
        online.log_sink = [](const std::string&) {};
        online.probes.match_state = [this](naomi2::Vf4MatchState& m) {
            m = match;
            return match_readable;
        };
        online.probes.round_state = [](naomi2::Vf4RoundState& r) {
            r = {};
            return false;
        };
        online.probes.settings = [this](naomi2::GameSettings& g) {
            g[naomi2::Setting::rounds_player] = rounds_setting;
            return rounds_setting > 0;
        };
        vfnet::Session::Config c;
        c.hash_interval = 1 << 30;
        online.session = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"g", "v", 1, "A", ""}, c,
                                                          true, std::vector<std::uint8_t>{});
        online.session->state = 1;
        online.session->next_hash_frame = 1u << 30;
        online.mode = 3;
        game.begin({1, 2, 3});
    }
    vfnet::Session& s() { return *online.session; }
};

TEST(OnlineStep, SchedulingAndPredictions) {
    Rig r;
    // No peer word yet: the prediction is 0.
    ASSERT_TRUE(r.online.step(5));
    EXPECT_EQ(r.s().local_inputs.size(), 3u);  // frames 0 to 2 carry the word
    EXPECT_EQ(r.s().used_peer_inputs[0], 0);
    r.s().peer_inputs = {9, 4};
    ASSERT_TRUE(r.online.step(5));
    ASSERT_TRUE(r.online.step(5));
    EXPECT_EQ(r.s().used_peer_inputs[1], 4);
    EXPECT_EQ(r.s().used_peer_inputs[2], 4);  // predicted from the newest

    Rig d;
    d.s().peer_inputs.assign(100, 0);
    while (d.s().frame < 100)
        ASSERT_TRUE(d.online.step(1));
    EXPECT_EQ(d.s().local_inputs.size(), 102u);
    ASSERT_TRUE(d.online.step(7));  // frame 100: one word, for 102
    EXPECT_EQ(d.s().local_inputs.size(), 103u);
    d.s().config.input_delay = 4;
    ASSERT_TRUE(d.online.step(8));  // frame 101: frames 103 to 105
    ASSERT_EQ(d.s().local_inputs.size(), 106u);
    for (int f = 103; f <= 105; ++f)
        EXPECT_EQ(d.s().local_inputs[f], 8);
    d.s().config.input_delay = 1;
    ASSERT_TRUE(d.online.step(9));  // shrunk: nothing appended
    EXPECT_EQ(d.s().local_inputs.size(), 106u);
}

TEST(OnlineStep, LateWordRollsBackWithTheKeepDropRule) {
    Rig r;
    r.s().peer_inputs.assign(95, 0);
    while (r.s().frame < 100)
        ASSERT_TRUE(r.online.step(1));
    // The word for 95 arrives late and differs; 96 is known too, 97 on not.
    r.s().peer_inputs.push_back(3);
    r.s().peer_inputs.push_back(0);
    r.s().rollback_from = 95;
    r.s().next_hash_frame = 98;
    const int loads = r.game.loads;
    ASSERT_TRUE(r.online.step(1));
    EXPECT_EQ(r.game.loads, loads + 1);
    EXPECT_EQ(r.s().rerun_last, 5);
    EXPECT_EQ(r.s().rollbacks, 1u);
    EXPECT_EQ(r.s().frames_rerun, 5u);
    EXPECT_EQ(r.s().snapshot_frames[95 % 9], 95);  // the loaded slot stays
    EXPECT_EQ(r.s().snapshot_frames[96 % 9], -1);  // known now: dropped
    EXPECT_EQ(r.s().snapshot_frames[97 % 9], 97);  // still predicted
    EXPECT_EQ(r.s().snapshot_frames[98 % 9], 98);  // the next hash frame
    EXPECT_EQ(r.s().used_peer_inputs[95], 3);
    EXPECT_EQ(r.s().used_peer_inputs[97], 0);
    // The replayed run equals a straight run of the words now known.
    FakeGame straight;
    straight.begin({1, 2, 3});
    for (std::uint32_t f = 0; f < r.s().frame; ++f) {
        std::uint16_t pair[2] = {r.s().local_inputs[f], r.s().used_peer_inputs[f]};
        straight.advance(pair, false);
    }
    EXPECT_EQ(straight.mem, r.game.mem);

    // A rollback past the ring ends the session.
    Rig far;
    far.s().peer_inputs.assign(95, 0);
    while (far.s().frame < 100)
        ASSERT_TRUE(far.online.step(1));
    far.s().rollback_from = 91;
    EXPECT_FALSE(far.online.step(1));
    EXPECT_EQ(far.s().state, 2);
    EXPECT_EQ(far.s().end_reason, vfnet::Session::desync);
    EXPECT_EQ(far.s().events.back().text, "The game couldn't go back to a frame (rollback).");
}

TEST(OnlineStep, InputWaitAndTimeSync) {
    Rig r;
    r.s().peer_inputs.assign(93, 0);
    while (r.s().frame < 100)
        ASSERT_TRUE(r.online.step(1));
    EXPECT_EQ(r.s().frame, 100u);  // 99 ran
    EXPECT_FALSE(r.online.step(1));  // 93 + 7 <= 100
    EXPECT_EQ(r.s().stalls, 1u);
    EXPECT_EQ(r.s().stall_frame, 100);
    qv::net::virtual_now_ms += 40;
    r.s().peer_inputs.push_back(0);
    ASSERT_TRUE(r.online.step(1));
    EXPECT_EQ(r.s().stall_frame, -1);
    EXPECT_DOUBLE_EQ(r.s().stall_ms, 40);

    // An advantage of exactly 2.5 holds one field, then 20 run.
    Rig t;
    t.s().peer_inputs.assign(400, 0);
    t.s().have_peer_time = true;
    t.s().ping_ms = 0;
    t.s().frame = 0;
    t.s().peer_frame = 0;
    t.s().now_ms = t.s().peer_frame_at = 0;
    t.s().peer_advantage = -5;  // (0 - -5) * 0.5 = 2.5
    EXPECT_FALSE(t.online.step(1));
    EXPECT_EQ(t.s().sync_waits, 1u);
    EXPECT_DOUBLE_EQ(t.s().ahead, 2.5);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(t.online.step(1)) << i;
    EXPECT_EQ(t.s().sync_countdown, 0);
}

TEST(OnlineStep, ResultRuleAndRoundLog) {
    struct Reading {
        std::uint32_t p1, p2;
        bool both_in;
    };
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        int winner;
        bool draw;
    } cases[] = {
        {"3-1", {{0, 0, true}, {1, 0, true}, {3, 1, true}}, 1, false},
        {"0-3", {{0, 0, true}, {0, 3, true}}, 2, false},
        {"3-3 then 0-0", {{0, 0, true}, {3, 3, true}, {0, 0, true}}, 0, false},
        {"3-3 held", {{0, 0, true}, {3, 3, true}}, -1, true},
        {"not armed alone", {{0, 0, false}, {3, 1, true}}, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.match.scene = 9;
        int decided = -1;  // a 0-0 with both in arms the next game at once
        for (const auto& reading : c.readings) {
            r.match.p1_rounds = reading.p1;
            r.match.p2_rounds = reading.p2;
            r.match.p1_present = 1;
            r.match.p2_present = reading.both_in ? 1 : 0;
            for (int i = 0; i < 3; ++i) {
                r.s().peer_inputs.push_back(0);
                ASSERT_TRUE(r.online.step(1));
                if (r.online.match_winner >= 0)
                    decided = r.online.match_winner;
            }
        }
        r.s().peer_inputs.push_back(0);
        ASSERT_TRUE(r.online.step(1));
        EXPECT_EQ(decided, c.winner);
        EXPECT_EQ(match_of(r.online).match_draw, c.draw);
        EXPECT_EQ(r.online.rounds_to_win, 3);
        EXPECT_EQ(match_of(r.online).next_confirm, r.s().frame);
    }

    // The hook writes the frame just run; an entry overwritten 1,024 frames
    // later is skipped by the confirmation.
    Rig r;
    r.match.scene = 9;
    r.match.p1_present = r.match.p2_present = 1;
    ASSERT_TRUE(r.online.step(1));  // installs the hook
    EXPECT_EQ(match_of(r.online).round_log[0].frame, 0xFFFFFFFFu);
    while (r.s().frame < 7) {
        r.match.p1_rounds = r.s().frame == 5 ? 1 : 0;
        ASSERT_TRUE(r.online.step(1));
        if (r.s().frame == 6) {
            EXPECT_EQ(match_of(r.online).round_log[5].p1_rounds, 1);
            match_of(r.online).round_log[5].frame = 5 + 1024;
        }
    }
    EXPECT_EQ(match_of(r.online).round_log[1].frame, 1u);
    EXPECT_EQ(match_of(r.online).round_log[1].flags, 3 | 9 << 2);
    EXPECT_EQ(match_of(r.online).next_confirm, 0u);
    r.s().peer_inputs.assign(7, 0);
    r.match.p1_rounds = 0;
    ASSERT_TRUE(r.online.step(1));
    EXPECT_EQ(match_of(r.online).next_confirm, 7u);
    // Frames 1 to 4 and 6 are taken, all equal; frame 5's reading would
    // have broken the run.
    EXPECT_EQ(r.online.confirmed_rounds.stable_count, 4u);
}

TEST(OnlineStep, NoMatchNoFrame) {
    Rig r;
    r.online.mode = 2;
    EXPECT_FALSE(r.online.step(256));
    EXPECT_TRUE(match_of(r.online).start_edge);
    r.online.mode = 3;
    r.s().state = 2;
    EXPECT_FALSE(r.online.step(256));
    EXPECT_FALSE(match_of(r.online).start_edge);  // held, not a new press
    r.online.mode = 4;
    EXPECT_FALSE(r.online.step(0));
}

}  // namespace
