// Two online objects over loopback and through the test relay: both reach
// the match and every frame both sides confirmed equals a straight run.
#include <gtest/gtest.h>

#include "tests/online/match_pair.h"

namespace {

using qv::online_test::Pair;

// Creating the socket isn't proof enough: a machine can offer IPv6 sockets yet have no ::1
// address, and then only the bind fails. The zeroed struct leaves port 0, so the system picks a
// free one.
bool ipv6_loopback() {
    int s = ::socket(AF_INET6, SOCK_DGRAM, 0);
    if (s < 0)
        return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    const bool ok = ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Frames from c on may still rest on predicted words, so only the confirmed ones are compared, on
// both sides. After 3000 frames the floor allows at most 99 unconfirmed ones; without it a session
// that confirmed nothing would pass with an empty loop.
void expect_straight(const Pair& p) {
    const std::uint32_t c = p.confirmed();
    ASSERT_GT(c, 2900u);
    const auto straight = p.straight_run(c);
    for (const auto* side : {&p.host, &p.guest}) {
        ASSERT_GE(side->game.history.size(), c);
        for (std::uint32_t f = 0; f < c; ++f)
            ASSERT_EQ(side->game.history[f], straight[f]) << "frame " << f;
    }
}

TEST(OnlineMatchRun, ByAddressOverLoopback) {
    struct Case {
        const char* name;
        bool v6;
    } cases[] = {{"127.0.0.1", false}, {"[::1]", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.v6 && !ipv6_loopback())
            continue;
        Pair p;
        ASSERT_TRUE(p.start(nullptr, c.v6 ? "[::1]:" + std::to_string(p.port) : std::string()));
        EXPECT_EQ(p.host.online.mode, 1);
        EXPECT_EQ(p.guest.online.mode, 2);
        // At 17.384 ms a field, 3000 frames take about 52 s of virtual time, so the 120 s limit
        // leaves room for connecting and for waits.
        ASSERT_TRUE(p.run_frames(3000, 120000));
        EXPECT_EQ(p.host.online.messages.front().kind, 0);
        EXPECT_EQ(tr::render(p.host.online.messages.front().line, 0), "Playing GUEST: press Start");
        EXPECT_EQ(tr::render(p.guest.online.messages.front().line, 0), "Playing HOST: press Start");
        expect_straight(p);
    }
}

TEST(OnlineMatchRun, ThroughTheRelay) {
    struct Case {
        double loss, delay, jitter;
        int reorder;
    } cases[] = {{0.05, 30, 10, 0}, {0.2, 75, 10, 7}, {0.0, 0, 0, 5}};
    // The cases run with seeds 3, 4 and 5, the same on each run of the test.
    std::uint64_t seed = 3;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "loss " << c.loss << " delay " << c.delay << " reorder " << c.reorder);
        qv::net::RelayParams r;
        r.loss = c.loss;
        r.delay_ms = c.delay;
        r.jitter_ms = c.jitter;
        r.reorder_every = c.reorder;
        Pair p;
        ASSERT_TRUE(p.start(&r, {}, seed++));
        ASSERT_TRUE(p.run_frames(3000, 400000));
        // With no delay the words can arrive before their frames run, so a rollback is only
        // demanded of the delayed cases.
        if (c.delay > 0) {
            EXPECT_GT(p.host.online.session->rollbacks + p.guest.online.session->rollbacks, 0u);
        }
        EXPECT_LE(p.host.online.session->config.input_delay, 15);
        expect_straight(p);
        // The statistics lines begin 10 s into the match.
        EXPECT_TRUE(p.host.logged("online: frame "));
        EXPECT_TRUE(p.host.logged("online: a frame's step "));
    }
}

}  // namespace
