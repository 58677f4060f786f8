// Two online objects with real adapters on the synthetic game over the test
// relay: the production builds (the host's boot block from its board), the
// step's rollbacks, and every confirmed frame as a straight run has it.
#include <gtest/gtest.h>

#include <map>

#include "board/board.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/online/match_pair.h"

namespace {

namespace net = qv::net;

// The part of the state the inputs drive: the game's mixing area.
std::uint64_t area_hash(const naomi2::Board& b) {
    // Each byte is mixed in by xor and then a multiply, so its position matters too. Only this 64
    // KiB range is hashed; differences elsewhere in RAM go unnoticed.
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0x100000; i < 0x110000; ++i)
        h = (h ^ b.system_ram[i]) * 1099511628211ull;
    return h;
}

// board stands before online because online is built on its raw pointer; members are destroyed in
// reverse, so the board also outlives it.
struct BoardPlayer {
    std::unique_ptr<naomi2::Board> board;
    Online online;
    std::map<std::uint32_t, std::uint64_t> hashes;  // frame count -> area hash, the last run of it
    double next_due = 0;
    std::uint64_t words;
    std::uint16_t word = 0;
    BoardPlayer(std::uint32_t seed, std::uint64_t w) : board(vf4_test::zzz_board(seed)), online(board.get()), words(w) {
        online.adapter.desync_test_frame = 0;
        online.log_sink = [](const std::string&) {};
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
        // f counts finished frames, while note_frame takes an index from 0: after the first frame
        // this fills hashes[1] and notes frame 0. A rollback runs frames again and overwrites
        // their hashes. The callback holds this, so the player must stay where it was built.
        online.adapter.on_frame = [this](int f) {
            hashes[static_cast<std::uint32_t>(f)] = area_hash(*board);
            online.note_frame(static_cast<std::uint32_t>(f) - 1);
        };
    }
    std::uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        // The top four bits are zero about once in 16 calls, so a word is held for a while, as a
        // player holds buttons.
        if ((words >> 60) == 0)
            word = static_cast<std::uint16_t>((words >> 40) & 0x1FF);
        return word;
    }
    void turn() {
        online.tick(net::virtual_now_ms);
        if (online.mode != 3) {
            // Keeps the due time at the present until stepping begins, so no backlog of steps
            // builds up.
            next_due = net::virtual_now_ms;
            return;
        }
        if (net::virtual_now_ms >= next_due) {
            // After a long gap the due time jumps to now instead of running the missed steps in a
            // burst.
            next_due = std::max(next_due + 17.384, net::virtual_now_ms);
            online.step(next_word());
        }
    }
};

TEST(OnlineBoardMatch, ConfirmedFramesMatchAStraightRun) {
    ::setenv("VF3_TEST_LAN", "none", 1);
    net::VirtualClock clock(1000);
    qv::online_test::NoLocalAddress no_address;
    BoardPlayer host(0x1000, 13), guest(0x7000, 22);
    const int port = qv::online_test::free_udp_port();
    net::RelayParams p;
    // Loss, delay and reordering make inputs arrive late, which forces the rollbacks asserted
    // after the loop.
    p.loss = 0.05;
    p.delay_ms = 30;
    p.jitter_ms = 10;
    p.reorder_every = 7;
    OnlineSettings hs;
    hs.udp_port = port;
    hs.input_delay = 1;
    tr::line why;
    ASSERT_TRUE(host.online.host(hs, why)) << why.literal;
    // The guest joins the relay's port, not the host's, so its traffic passes through these
    // faults.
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
    EXPECT_GT(h->session->rollbacks + g->session->rollbacks, 0u);
    const auto& hs_ = *h->session;
    const auto& gs_ = *g->session;
    // Only frames that both sides have run, with the other's real inputs and no re-run pending,
    // can be compared. The smallest of the six numbers is that limit.
    const std::uint32_t confirmed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        {hs_.frame, gs_.frame, hs_.peer_inputs.size(), gs_.peer_inputs.size(), hs_.rollback_from, gs_.rollback_from}));
    ASSERT_GT(confirmed, 1000u);

    // A third seed, unlike either player's, shows that begin sets the start state from the
    // settings alone.
    auto straight = vf4_test::zzz_board(0x4444);
    vf4net::Adapter a(straight.get());
    a.desync_test_frame = 0;
    ASSERT_TRUE(a.begin(hs_.settings));
    for (std::uint32_t f = 0; f < confirmed; ++f) {
        // The host's word comes first, then the guest's. Input f leads to the state after f + 1
        // frames, hence the index below.
        const unsigned short pair[2] = {hs_.local_inputs[f], gs_.local_inputs[f]};
        a.advance(pair, false);
        ASSERT_EQ(host.hashes[f + 1], area_hash(*straight)) << "host, frame " << f + 1;
        ASSERT_EQ(guest.hashes[f + 1], area_hash(*straight)) << "guest, frame " << f + 1;
    }
    ::unsetenv("VF3_TEST_LAN");
}

}  // namespace
