// Two online objects with real adapters on the synthetic game, seated at one
// Rooms 2 table by hand-made room states: their sessions run on the rooms'
// links over loopback with the step's Rooms 2 rules on, and every confirmed
// frame is as a straight run has it.
#include <gtest/gtest.h>

#include <map>

#include "board/board.h"
#include "online/online.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/online_parts.h"

namespace {

namespace net = qv::net;

// Hashes 64 KiB of system RAM, from 0x100000 up to 0x10FFFF. The product wraps at 64 bits, which
// unsigned arithmetic allows, and the values are only compared with each other.
std::uint64_t area_hash(const naomi2::Board& b) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0x100000; i < 0x110000; ++i)
        h = (h ^ b.system_ram[i]) * 1099511628211ull;
    return h;
}

// One side of the match: a board, its online object and a source of input words. The frame
// callback holds this, so a player must stay where it was built.
struct SeatPlayer {
    // Declared before online, which is given the bare pointer: the board is then built first and
    // destroyed after it.
    std::unique_ptr<naomi2::Board> board;
    Online online;
    // Keyed by frame and overwritten when a frame is run again, so after a rollback the last run's
    // hash is the one that stays.
    std::map<std::uint32_t, std::uint64_t> hashes;
    double next_due = 0;
    std::uint64_t words;
    std::uint16_t word = 0;
    SeatPlayer(std::uint32_t seed, std::uint64_t w, const char* name)
        : board(vf4_test::zzz_board(seed)), online(board.get()), words(w) {
        online.adapter.desync_test_frame = 0;
        online.log_sink = [](const std::string&) {};
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
        online.settings.name = name;
        online.settings.input_delay = 1;
        online.lobby_base = "http://127.0.0.1:9";
        online.adapter.on_frame = [this](int f) {
            // The hash under f is the memory once frame f - 1 has run, which is why the frame
            // noted is one lower.
            hashes[static_cast<std::uint32_t>(f)] = area_hash(*board);
            online.note_frame(static_cast<std::uint32_t>(f) - 1);
        };
        auto r = std::make_unique<Online::Room2>();
        r->code = "ABCDEF";
        r->mid = "0123456789abcdef";
        r->mkey = std::string(32, 'a');
        r->enter_state = 2;
        r->link = std::make_unique<vfnet::RoomLink>();
        r->link->state->allow_loopback = true;
        std::string error;
        // EXPECT, because the ASSERT macros can't be used in a constructor.
        EXPECT_TRUE(r->link->open_port(error)) << error;
        r->socket_retry_at = 1e300;  // no lobby here: no socket, no polls
        r->poll_at = 1e300;
        online.room2 = std::move(r);
    }
    std::uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        // A new word is picked when the top four bits are all zero, about once in 16 calls. In
        // between the old one is held, as a player holds a button.
        if ((words >> 60) == 0)
            word = static_cast<std::uint16_t>((words >> 40) & 0x1FF);
        return word;
    }
    // Hands in the room state a lobby would send, with this side's seat and the other's port. Side
    // a is the host, and both sides get the same token and table number.
    void seat(const char* side, const char* peer, std::uint16_t peer_port) {
        const std::string role = std::string(side) == "a" ? "host" : "guest";
        const std::string text =
            "{\"seq\":1,\"table\":{\"n\":1,\"phase\":\"CONNECTING\",\"holder\":\"a\",\"a\":{\"name\":\"ANN\"},"
            "\"b\":{\"name\":\"BOB\"}},\"line\":[],\"you\":{\"pos\":0,\"side\":\"" + std::string(side) +
            "\",\"seat\":{\"token\":\"00000000000000a1\",\"role\":\"" + role + "\",\"side\":\"" + side +
            "\",\"n\":1,\"peer\":{\"name\":\"" + peer + "\",\"cands\":[\"127.0.0.1:" + std::to_string(peer_port) +
            "\"],\"relay\":\"\"}}}}";
        json::value v;
        // Leaves only this function when it fails, so the test checks seated itself afterwards.
        ASSERT_TRUE(json::parse(text, v));
        online.room2_take_state(v, net::virtual_now_ms);
    }
    void turn() {
        online.tick(net::virtual_now_ms);
        if (online.mode != 3) {
            // Keeps the due time at the present until the match runs, so the first step comes at
            // once and no backlog builds up.
            next_due = net::virtual_now_ms;
            return;
        }
        if (net::virtual_now_ms >= next_due) {
            // Adding to the due time keeps the fraction: due at 1000, then 1017.384, run at 1018,
            // then due at 1034.768. The max prevents a burst of steps after a delay.
            next_due = std::max(next_due + 17.384, net::virtual_now_ms);
            online.step(next_word());
        }
    }
};

TEST(Rooms2Seat, BoardMatchThroughOneSeatIsAStraightRun) {
    ::setenv("VF3_TEST_LAN", "none", 1);
    net::VirtualClock clock(1000);
    qv::online_test::NoLocalAddress no_address;
    {
        // The boards start from different seeds, and the straight run from a third, so equal
        // hashes can't come from equal starting memory.
        SeatPlayer host(0x1000, 13, "ANN"), guest(0x7000, 22, "BOB");
        const std::uint16_t hp = host.online.room2->link->local_port();
        const std::uint16_t gp = guest.online.room2->link->local_port();
        host.online.now_ms = guest.online.now_ms = net::virtual_now_ms;
        host.seat("a", "BOB", gp);
        guest.seat("b", "ANN", hp);
        ASSERT_TRUE(host.online.room2->seated && guest.online.room2->seated);
        auto* h = &host.online;
        auto* g = &guest.online;
        // Two minutes of virtual time, while 1200 frames at 17.384 ms need about 21 s.
        const double limit = net::virtual_now_ms + 120000;
        while (net::virtual_now_ms < limit) {
            net::virtual_now_ms += 2;
            host.turn();
            guest.turn();
            ASSERT_TRUE(h->session && g->session);
            ASSERT_NE(h->session->state, 2);
            ASSERT_NE(g->session->state, 2);
            if (h->mode == 3 && g->mode == 3 && h->session->frame >= 1200 && g->session->frame >= 1200)
                break;
        }
        ASSERT_GE(h->session->frame, 1200u);
        EXPECT_TRUE(h->room2->seated && g->room2->seated);
        // The token ending in a1, read as a hexadecimal number.
        EXPECT_EQ(h->lobby_session_id, 0xa1u);
        const auto& hs_ = *h->session;
        const auto& gs_ = *g->session;
        // The frames both sides have run with the other's real inputs and with no rollback
        // waiting. Later ones may rest on guessed inputs.
        const std::uint32_t confirmed = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            {hs_.frame, gs_.frame, hs_.peer_inputs.size(), gs_.peer_inputs.size(), hs_.rollback_from,
             gs_.rollback_from}));
        // Keeps the comparison below from passing on a handful of frames.
        ASSERT_GT(confirmed, 1000u);
        auto straight = vf4_test::zzz_board(0x4444);
        vf4net::Adapter a(straight.get());
        a.desync_test_frame = 0;
        ASSERT_TRUE(a.begin(hs_.settings));
        for (std::uint32_t f = 0; f < confirmed; ++f) {
            // Each side's own inputs, host first, so an input that changed on its way to the other
            // side shows up as a different hash there.
            const unsigned short pair[2] = {hs_.local_inputs[f], gs_.local_inputs[f]};
            a.advance(pair, false);
            // Frame f's result is stored under f + 1. A frame a player didn't report reads as 0
            // from the map.
            ASSERT_EQ(host.hashes[f + 1], area_hash(*straight)) << "host, frame " << f + 1;
            ASSERT_EQ(guest.hashes[f + 1], area_hash(*straight)) << "guest, frame " << f + 1;
        }
        // Lets go of the requests still held before the players are destroyed at the end of this
        // block, and before the threads are checked.
        rooms2_of(host.online).room2_requests.clear();
        rooms2_of(guest.online).room2_requests.clear();
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
    ::unsetenv("VF3_TEST_LAN");
}

}  // namespace
