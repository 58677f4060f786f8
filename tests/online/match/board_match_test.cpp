// Two online objects with real adapters on the synthetic game over the test
// relay: the production builds (the host's boot block from its board), the
// step's rollbacks, and every confirmed frame as a straight run has it.
#include <gtest/gtest.h>

#include <map>

#include "board/board.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/online/board_player.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"

namespace {

namespace net = qv::net;

using qv::online_test::area_hash;
using qv::online_test::BoardPlayer;

// Plays one match between two real boards over a poor connection, then replays its inputs on a
// third board and compares memory hashes. Time is virtual: each turn adds 2 ms, pumps the relay
// and steps both players. The host must be up first, because the relay forwards to its port and
// the guest joins the relay's port instead. Only frames both sides have settled are compared.
TEST(OnlineBoardMatch, ConfirmedFramesMatchAStraightRun) {
    ::setenv("VF3_TEST_LAN", "none", 1);
    net::VirtualClock clock(1000);
    qv::online_test::NoLocalAddress no_address;
    BoardPlayer host(0x1000, 13), guest(0x7000, 22);
    const int port = qv::online_test::free_udp_port();
    net::RelayParams p;
    p.loss = 0.05;
    p.delay_ms = 30;
    p.jitter_ms = 10;
    p.reorder_every = 7;
    OnlineSettings hs;
    hs.udp_port = port;
    hs.input_delay = 1;
    tr::line why;
    ASSERT_TRUE(host.online.host(hs, why)) << why.literal;
    net::Relay relay(std::uint16_t(port), p, 4);
    OnlineSettings gs;
    gs.input_delay = 1;
    gs.address = "127.0.0.1:" + std::to_string(relay.guest_port());
    ASSERT_TRUE(guest.online.join(gs, why)) << why.literal;
    const double limit = net::virtual_now_ms + 120000;
    auto* h = &host.online;
    auto* g = &guest.online;
    while (net::virtual_now_ms < limit) {
        net::virtual_now_ms += 2;
        relay.pump(net::virtual_now_ms);
        host.turn();
        guest.turn();
        ASSERT_TRUE(h->session && g->session);
        ASSERT_NE(h->session->state, 2);
        ASSERT_NE(g->session->state, 2);
        if (h->mode == 3 && g->mode == 3 && h->session->frame >= 1200 && g->session->frame >= 1200)
            break;
    }
    ASSERT_GE(h->session->frame, 1200u);
    // Without a rollback the comparison below would say nothing about restoring and replaying
    // frames.
    EXPECT_GT(h->session->rollbacks + g->session->rollbacks, 0u);
    const auto& hs_ = *h->session;
    const auto& gs_ = *g->session;
    // A frame is settled when both sides have run it, hold the other's input for it and have no
    // rollback pending at or before it. The smallest of the six values is the limit.
    const std::uint32_t confirmed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {hs_.frame, gs_.frame, hs_.peer_inputs.size(), gs_.peer_inputs.size(), hs_.rollback_from, gs_.rollback_from}));
    ASSERT_GT(confirmed, 1000u);

    auto straight = vf4_test::zzz_board(0x4444);
    vf4net::Adapter a(straight.get());
    a.desync_test_frame = 0;
    ASSERT_TRUE(a.begin(hs_.settings));
    for (std::uint32_t f = 0; f < confirmed; ++f) {
        // The host's input comes first, as player one. The state after frame f is stored at f + 1.
        const unsigned short pair[2] = {hs_.local_inputs[f], gs_.local_inputs[f]};
        a.advance(pair, false);
        ASSERT_EQ(host.hashes[f + 1], area_hash(*straight)) << "host, frame " << f + 1;
        ASSERT_EQ(guest.hashes[f + 1], area_hash(*straight)) << "guest, frame " << f + 1;
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
    ::unsetenv("VF3_TEST_LAN");
}

}  // namespace
