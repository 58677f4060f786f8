// The game as the seat and match steps read it, derived from the per-field
// step's own records, driven through the online object's game probes.
#include <gtest/gtest.h>

#include "online/online.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_memory_link.h"

namespace {

using qv::net::FakeGame;
using qv::net::MemoryLink;

// Runs the real online object on a fake game and an in-memory link, with the match state supplied
// by a probe the test can change. Each advance of the game calls the adapter's frame hook, which
// lets the per-field step take its records; room2_game_view is then read from those. The online
// pointer has to be set before the first frame, as advance uses it unchecked.
struct HookedGame : FakeGame {
    Online* online = nullptr;
    void advance(const unsigned short* words, bool replay) override {
        FakeGame::advance(words, replay);
        if (online->adapter.on_frame)
            online->adapter.on_frame(int(frame()));
    }
};

struct Rig {
    // The game and the links are declared before online, so they are destroyed after it: the
    // session inside online holds pointers to both.
    HookedGame game;
    MemoryLink link, other;
    Online online;
    naomi2::Vf4MatchState match{};
    Rig() {
        MemoryLink::pair(link, other);
        other.deliver = false;
        game.online = &online;
        online.game = &game;
        online.log_sink = [](const std::string&) {};
        online.probes.match_state = [this](naomi2::Vf4MatchState& m) {
            m = match;
            return true;
        };
        online.probes.round_state = [](naomi2::Vf4RoundState&) { return false; };
        // With one round to win, a single p1_rounds of 1 decides the match.
        online.probes.settings = [](naomi2::GameSettings& g) {
            g[naomi2::Setting::rounds_player] = 1;
            return true;
        };
        vfnet::Session::Config c;
        // This and next_hash_frame below put the first hash far beyond the 180 frames run, as no
        // peer is there to answer one.
        c.hash_interval = 1 << 30;
        online.session = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"g", "v", 1, "A", ""}, c,
                                                          true, std::vector<std::uint8_t>{});
        online.session->state = 1;
        online.session->next_hash_frame = 1u << 30;
        // The peer's inputs are filled in ahead, so the steps never wait for a partner. The 4000
        // entries are the room a longer test would have.
        online.session->peer_inputs.assign(4000, 0);
        online.mode = 3;
        online.is_host = true;
        game.begin({1, 2, 3});
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(online.step(0));
    }
};

// Moves one match through not begun (-1), in play (3) and won by the host (1). In in_game and
// next_game player 1 is bit 0 and player 2 is bit 1, so 3 is both and 1 is the host alone. The 60
// frames after each change give the per-field step time to record it.
TEST(Rooms2MatchResult, TheGameViewThroughTheProbes) {
    Rig r;
    Room2GameView g = r.online.room2_game_view();
    EXPECT_EQ(g.decision, -1);  // not begun
    EXPECT_FALSE(g.began);
    r.match.scene = 5;
    r.match.p1_present = r.match.p2_present = 1;
    r.frames(60);
    g = r.online.room2_game_view();
    EXPECT_EQ(g.in_game, 3);
    EXPECT_EQ(g.next_game, 3);
    EXPECT_TRUE(g.began);
    EXPECT_TRUE(g.both_in);
    EXPECT_EQ(g.decision, 3);  // in play
    r.match.p1_rounds = 1;    // the host takes the one round
    r.frames(60);
    g = r.online.room2_game_view();
    EXPECT_EQ(g.decision, 1);
    // The decision has to stay at 1 after the loser is gone.
    r.match.p2_present = 0;   // the loser leaves the game
    r.frames(60);
    g = r.online.room2_game_view();
    EXPECT_EQ(g.in_game, 1);
    EXPECT_EQ(g.next_game, 1);
    EXPECT_EQ(g.decision, 1);
}

}  // namespace
