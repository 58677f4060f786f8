// Two sessions with two adapters on the synthetic game over the test relay
// (loss, delay, reordering) on the virtual clock: rollback must leave every
// confirmed frame as a straight run of the same inputs has it, and a side
// that hashes one byte fewer from frame 100 on ends both with the desync.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "board/board.h"
#include "cpu/rec/rec.h"
#include "net/session.h"
#include "net/snapshot_pool.h"
#include "net/link.h"
#include "net/vf4/adapter.h"
#include "net/vf4/boot_block.h"
#include "tests/support/net_match.h"
#include "tests/net/vf4/zzz_board.h"

namespace {

using namespace vf4net;

using vf4_test::zzz_board;

// The part of the state the inputs drive: the game's mixing area.
uint64_t area_hash(const naomi2::Board& b) {
    // Each byte is xored in before the multiply, so the same bytes in another order give another
    // hash. The range is 64 KiB.
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0x100000; i < 0x110000; ++i) h = (h ^ b.system_ram[i]) * 1099511628211ull;
    return h;
}

// The order of the members matters: the adapter is built from the board, and the session holds
// pointers to the link and the adapter. Members are destroyed in reverse, so the session goes
// first and the board last. on_frame captures this, so a Player must stay where it was built.
struct Player {
    std::unique_ptr<naomi2::Board> board;
    std::unique_ptr<sh4rec::Rec> rec;
    Adapter adapter;
    vfnet::UdpLink link;
    std::unique_ptr<vfnet::Session> session;
    std::map<uint32_t, uint64_t> hashes;  // frame -> area hash, the last run of it
    double next_due = 0;
    uint64_t words = 0;
    uint16_t word = 0;
    explicit Player(uint32_t seed) : board(zzz_board(seed)), adapter(board.get()) {
        adapter.desync_test_frame = 0;
        // A frame run again after a rollback overwrites its entry, so the map ends up with the
        // corrected state and not the predicted one.
        adapter.on_frame = [this](int f) { hashes[static_cast<uint32_t>(f)] = area_hash(*board); };
    }
    uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        // A new nine-bit word is drawn only when the top four bits are zero, about once in 16
        // frames. In between the last word is repeated, like buttons held down.
        if ((words >> 60) == 0) word = static_cast<uint16_t>((words >> 40) & 0x1FF);
        return word;
    }
};

struct BoardMatch {
    qv::net::VirtualClock clock;
    // The boards get different clock seeds, and the straight run a third one, so equal hashes
    // can't come from equal seeds.
    Player host{0x1000}, guest{0x7000};
    std::unique_ptr<qv::net::Relay> relay;
    std::vector<uint8_t> block;

    BoardMatch(const qv::net::RelayParams& p, uint64_t seed, bool guest_recompiled = false) {
        if (guest_recompiled) {
            guest.rec = std::make_unique<sh4rec::Rec>(*sh4rec::test_config());
            // The board gets a plain pointer; the Player keeps ownership of the recompiler. The
            // host stays without one, which gives the two sides different CPU cores.
            guest.board->cpu.rec = guest.rec.get();
        }
        std::string error;
        // The links open in a chain: port 0 lets the system pick a free port, the relay needs that
        // port, and the guest joins the relay's port instead of the host's.
        host.link.open_host(0, error);
        relay = std::make_unique<qv::net::Relay>(host.link.local_port(), p, seed);
        guest.link.open_join("127.0.0.1", relay->guest_port(), error);
        host.adapter.is_player_one = true;
        host_boot_block(block, *host.board, 2, 0, true, -1, false, 0, 2);
        start_sessions();
        // The two input streams start apart: seed 4 gives the host 13 and the guest 22.
        host.words = seed * 3 + 1;
        guest.words = seed * 5 + 2;
    }

    // Separate from the constructor so that a second match can start on the same links and boards.
    // The host's session gets a copy of the block, because the straight run and a later match
    // still need it. The guest's session starts with an empty one.
    void start_sessions() {
        vfnet::Session::Config config;
        host.session = std::make_unique<vfnet::Session>(&host.link, &host.adapter, qv::net::test_identity("HOST"),
                                                        config, true, std::vector<uint8_t>(block));
        guest.session = std::make_unique<vfnet::Session>(&guest.link, &guest.adapter,
                                                         qv::net::test_identity("GUEST"), config, false,
                                                         std::vector<uint8_t>{});
    }

    void turn(Player& s) {
        relay->pump(qv::net::virtual_now_ms);
        s.session->poll(qv::net::virtual_now_ms);
        auto& ss = *s.session;
        if (ss.state != 1) {
            // Until the session runs, the due time moves along with the clock, so the wait doesn't
            // turn into a burst of frames at the start.
            s.next_due = qv::net::virtual_now_ms;
            return;
        }
        if (qv::net::virtual_now_ms >= s.next_due) {
            // Counting on from the due time keeps the average rate although the clock moves in
            // steps of 2 ms. A side that fell far behind drops the lost time: with 16 ms frames,
            // due 100 and now 140, the next due is 140 and not 116.
            s.next_due = std::max(s.next_due + ss.config.frame_ms, qv::net::virtual_now_ms);
            qv::net::step_frame(ss, s.next_word());
        }
    }

    // limit_ms is a point on the virtual clock, not a duration. The answer is false when either
    // session has ended or the limit is reached.
    bool run_until_frames(uint32_t frames, double limit_ms) {
        while (qv::net::virtual_now_ms < limit_ms) {
            qv::net::virtual_now_ms += 2;
            turn(host);
            turn(guest);
            if (host.session->state == 2 || guest.session->state == 2) return false;
            if (host.session->frame >= frames && guest.session->frame >= frames) return true;
        }
        return false;
    }

    // A frame counts as confirmed when both sides have run it, both hold the other's input for it
    // and no rollback is due from before it. With frames 1205 and 1200, peer inputs 1198 and 1203
    // and no earlier rollback due, the result is 1198.
    uint32_t confirmed() const {
        const auto& h = *host.session;
        const auto& g = *guest.session;
        return static_cast<uint32_t>(std::min<uint64_t>(
            {h.frame, g.frame, h.peer_inputs.size(), g.peer_inputs.size(), h.rollback_from, g.rollback_from}));
    }
};

TEST(AdapterRollback, ConfirmedFramesMatchAStraightRun) {
    qv::net::RelayParams p;
    p.loss = 0.05;
    p.delay_ms = 30;
    p.jitter_ms = 10;
    p.reorder_every = 7;
    BoardMatch m(p, 4);
    ASSERT_TRUE(m.run_until_frames(1200, 120000)) << "host " << m.host.session->frame << ", guest "
                                                  << m.guest.session->frame;
    EXPECT_GT(m.host.session->rollbacks + m.guest.session->rollbacks, 0u) << "the relay should force rollbacks";
    const uint32_t confirmed = m.confirmed();
    ASSERT_GT(confirmed, 1000u);

    auto straight = zzz_board(0x4444);
    Adapter a(straight.get());
    a.desync_test_frame = 0;
    ASSERT_TRUE(a.begin(m.block));
    for (uint32_t f = 0; f < confirmed; ++f) {
        // Each side's own inputs are the ones really given, so no prediction gets in. The host
        // comes first because it is player one.
        const unsigned short pair[2] = {m.host.session->local_inputs[f], m.guest.session->local_inputs[f]};
        a.advance(pair, false);
        // Input f leads to the state reported as frame f + 1. A frame missing from the map would
        // read as hash 0 and fail the comparison.
        const uint32_t frame = f + 1;
        ASSERT_EQ(m.host.hashes[frame], area_hash(*straight)) << "host, frame " << frame;
        ASSERT_EQ(m.guest.hashes[frame], area_hash(*straight)) << "guest, frame " << frame;
    }
}

TEST(AdapterRollback, InterpreterAgainstRecompilerNeverDesyncs) {
    // The session hashes whole snapshots every 120 frames: a byte that is
    // not emulated state would end the match.
    qv::net::RelayParams p;
    p.loss = 0.03;
    p.delay_ms = 20;
    BoardMatch m(p, 6, true);
    ASSERT_TRUE(m.run_until_frames(600, 60000))
        << (m.host.session->events.empty() ? "" : m.host.session->events.back().text);
    // Frame 500 is well behind the newest one, which a late input could still change.
    EXPECT_EQ(m.host.hashes[500], m.guest.hashes[500]);
}

TEST(AdapterRollback, OneSidedHashSkipEndsBothWithTheDesync) {
    BoardMatch m(qv::net::RelayParams{}, 9);
    // Only the guest skips. Hashes are compared every 120 frames, so the first one after frame 100
    // that can differ is 120, the frame named in the text searched for below.
    m.guest.adapter.desync_test_frame = 100;
    // The result is left unread because the match is meant to end before frame 600.
    m.run_until_frames(600, 60000);
    // The side that saw it first says so in its farewell.
    for (double until = qv::net::virtual_now_ms + 5000;
         qv::net::virtual_now_ms < until && (m.host.session->state != 2 || m.guest.session->state != 2);) {
        qv::net::virtual_now_ms += 2;
        m.turn(m.host);
        m.turn(m.guest);
    }
    for (Player* s : {&m.host, &m.guest}) {
        ASSERT_EQ(s->session->state, 2);
        bool found = false;
        for (const auto& e : s->session->events)
            found = found || e.text.find("(a desync) at frame 120.") != std::string::npos;
        EXPECT_TRUE(found) << (s == &m.host ? "host" : "guest") << ": "
                           << (s->session->events.empty() ? "" : s->session->events.back().text);
    }
}

// The ring's nine board snapshots outlive the session: the next match's
// ring is the same storage, so its start neither allocates nor faults in
// 830 MB again.
TEST(AdapterRollback, ASecondMatchFillsTheFirstOnesSnapshotBuffers) {
    // Empties the pool of what earlier tests left, or the exact counts below would not hold.
    vfnet::release_snapshot_buffers();
    BoardMatch m(qv::net::RelayParams{}, 11);
    ASSERT_TRUE(m.run_until_frames(30, 20000));
    std::set<const unsigned char*> storage;
    for (Player* s : {&m.host, &m.guest})
        for (const auto& slot : s->session->snapshots) {
            ASSERT_GT(slot.size(), 90000000u);
            storage.insert(slot.data());
        }
    // Two sessions with nine slots each give 18 addresses, so no two slots share storage.
    ASSERT_EQ(storage.size(), 18u);
    m.host.session.reset();
    m.guest.session.reset();
    EXPECT_EQ(vfnet::kept_snapshot_buffers(), 18u);
    m.start_sessions();
    EXPECT_EQ(vfnet::kept_snapshot_buffers(), 0u);
    // 150 frames take the second match past the hash at frame 120, which the check on own_hashes
    // needs.
    ASSERT_TRUE(m.run_until_frames(m.host.session->frame + 150, qv::net::virtual_now_ms + 30000))
        << (m.host.session->events.empty() ? "" : m.host.session->events.back().text);
    // A buffer may change slot or side; it only has to be one of the first 18.
    for (Player* s : {&m.host, &m.guest})
        for (const auto& slot : s->session->snapshots) EXPECT_EQ(storage.count(slot.data()), 1u);
    EXPECT_FALSE(m.host.session->own_hashes.empty()) << "the second match hashed its frames";
    // The sessions go first, since ending them is what hands their buffers back to the pool for
    // the release to free.
    m.host.session.reset();
    m.guest.session.reset();
    vfnet::release_snapshot_buffers();
}

}  // namespace
