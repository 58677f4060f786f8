// One room-code match through the lobby stand-in on the synthetic game's
// boards with real adapters: the host's boot block from its board, and
// every confirmed frame as a straight run has it.
#include <gtest/gtest.h>

#include <map>

#include "board/board.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/online/board_player.h"
#include "tests/online/lobby/lobby_rig.h"

namespace {

namespace net = qv::net;

using qv::online_test::area_hash;
using qv::online_test::BoardPlayer;

// A third board is fed the inputs both players recorded, with no network and no rollback, so a
// divergence on either side fails at the frame where it starts.
TEST(LobbyBoardMatch, ARoomCodeMatchKeepsBothBoardsInStep) {
    net::VirtualClock clock(1000);
    qv::online_test::LocalIp ip("127.0.0.1");
    qvtest::LobbyProcess lobby({"--test-control", "--hold-ms", "200"});
    ASSERT_TRUE(lobby.ok());
    BoardPlayer host(0x1000, 13), guest(0x7000, 22);
    OnlineSettings s = qv::online_test::lobby_settings(lobby, "HOST");
    s.input_delay = 1;
    tr::line why;
    ASSERT_TRUE(host.online.host_code(s, "", why));
    bool joined = false;
    auto* h = &host.online;
    auto* g = &guest.online;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < end) {
        // Virtual time moves 2 ms per pass, apart from the real 90 seconds that bound a stalled
        // match.
        net::virtual_now_ms += 2;
        host.turn();
        guest.turn();
        // The guest needs the host's room code, which is there in phase 3; the flag keeps this to
        // one join.
        if (!joined && h->lobby_phase == 3) {
            joined = true;
            OnlineSettings gs = qv::online_test::lobby_settings(lobby, "GUEST");
            gs.input_delay = 1;
            ASSERT_TRUE(g->join_code(gs, h->room_code, false, why));
        }
        // The sessions are dereferenced below, so both sides have to reach mode 3 first.
        if (h->mode != 3 || g->mode != 3) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            continue;
        }
        ASSERT_NE(h->session->state, 2);
        ASSERT_NE(g->session->state, 2);
        if (h->session->frame >= 600 && g->session->frame >= 600)
            break;
    }
    ASSERT_TRUE(h->session && g->session);
    ASSERT_GE(h->session->frame, 600u);
    const auto& hs = *h->session;
    const auto& gs = *g->session;
    // The smallest of six limits: frames played, inputs received from the other side, and the
    // start of a rollback, for both players. With 603 and 600 frames played but 598 inputs
    // received, at most 598 frames are compared.
    const std::uint32_t confirmed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {hs.frame, gs.frame, hs.peer_inputs.size(), gs.peer_inputs.size(), hs.rollback_from, gs.rollback_from}));
    ASSERT_GT(confirmed, 500u);
    auto straight = vf4_test::zzz_board(0x4444);
    vf4net::Adapter a(straight.get());
    a.desync_test_frame = 0;
    ASSERT_TRUE(a.begin(hs.settings));
    for (std::uint32_t f = 0; f < confirmed; ++f) {
        const unsigned short pair[2] = {hs.local_inputs[f], gs.local_inputs[f]};
        a.advance(pair, false);
        // Hashes run one ahead of inputs, as the state is compared after input f has been played.
        ASSERT_EQ(host.hashes[f + 1], area_hash(*straight)) << "host, frame " << f + 1;
        ASSERT_EQ(guest.hashes[f + 1], area_hash(*straight)) << "guest, frame " << f + 1;
    }
    h->stop();
    g->stop();
    EXPECT_TRUE(qvtest::online_threads_gone());
}

}  // namespace
