// How matches by address end, on both sides: one table of the ends, then
// the failures to join and the lines written during a match.
#include <gtest/gtest.h>

#include "online/online_texts.h"
#include "tests/online/match_pair.h"
#include "tests/support/online_parts.h"

namespace {

using qv::online_test::Pair;
namespace net = qv::net;

// Runs whole matches between two players in one process, on virtual time, and checks how each side
// reports the end. Pair holds the host and the guest, and each pass steps both. The tests start a
// match, cause one kind of end or failure, then pass until the mode changes and compare the line,
// message and log. EnvLan keeps the machine's own network addresses out while a test runs.
struct EnvLan {
    EnvLan() { ::setenv("VF3_TEST_LAN", "none", 1); }
    ~EnvLan() { ::unsetenv("VF3_TEST_LAN"); }
};

// Runs passes until `done` or the time runs out.
template <class F>
bool run_until(Pair& p, double limit_ms, F done) {
    // The limit is in virtual milliseconds, so the loop ends only because pass() moves that clock
    // on. `done` is asked after each pass, not before the first.
    const double end = net::virtual_now_ms + limit_ms;
    while (net::virtual_now_ms < end) {
        p.pass();
        if (done())
            return true;
    }
    return false;
}

// One match for each way to end. The host is checked in every case, the guest only where it has a
// line to show.
TEST(OnlineMatchEnd, TheEnds) {
    EnvLan lan;
    enum Way { this_side_left, other_left, stopped_answering, desync };
    struct Case {
        const char* name;
        Way way;
        const char* host_line;   // the host's end line, "" none
        const char* guest_line;  // the guest's
    } cases[] = {
        {"this side left", this_side_left, "You left the match.", "HOST left the match."},
        {"the other left", other_left, "GUEST left the match.", "You left the match."},
        {"stopped answering", stopped_answering, "GUEST's game stopped answering.", ""},
        {"desync", desync, "The match went out of step.", "The match went out of step."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair p;
        // The host's state goes wrong at frame 130. Hashes are compared every 120 frames, so 120
        // still agrees and the match ends at 240.
        if (c.way == desync)
            p.host.game.flip_at = 130;
        ASSERT_TRUE(p.start());
        // Far enough to be past the flip at 130, yet short of the comparison at 240, so the desync
        // match is still running here.
        ASSERT_TRUE(p.run_frames(200, 30000));
        Online& h = p.host.online;
        Online& g = p.guest.online;
        if (c.way == this_side_left) {
            // 59.9 seconds are cut to 59 whole ones, while the ping of 44.5 is rounded up to 45.
            h.now_ms = h.match_start_ms + 59900;
            h.session->ping_ms = 44.5;
            h.stop();
            EXPECT_EQ(h.last_match.seconds, 59);
            EXPECT_EQ(h.last_match.ping_ms, 45);
            // A copy, because the second stop must leave the record as the first one wrote it.
            const Online::LastMatch first = h.last_match;
            h.stop();  // nothing more to say
            EXPECT_EQ(h.last_match.seconds, first.seconds);
            EXPECT_EQ(tr::render(h.last_match.line, 0), c.host_line);
            EXPECT_EQ(h.mode, 0);
            EXPECT_FALSE(match_of(h).direct_link);
            // The 2000 ms are well under the 8000 of silence that count as a lost player, so the
            // guest must have been told and not have timed out.
            ASSERT_TRUE(run_until(p, 2000, [&] { return g.mode == 0; }));
            EXPECT_TRUE(p.guest.logged("ended: Your opponent left the match."));
        } else if (c.way == other_left) {
            g.stop();
            ASSERT_TRUE(run_until(p, 2000, [&] { return h.mode == 0; }));
        } else if (c.way == stopped_answering) {
            p.guest.frozen = true;
            const double from = net::virtual_now_ms;
            ASSERT_TRUE(run_until(p, 20000, [&] { return h.mode == 0; }));
            // The silence limit is 8000 ms, with some room for the last packet's arrival and the
            // step of a pass.
            EXPECT_NEAR(net::virtual_now_ms - from, 8000, 100);
            EXPECT_TRUE(h.last_match.stopped_answering);
        } else {
            ASSERT_TRUE(run_until(p, 30000, [&] { return h.mode == 0 && g.mode == 0; }));
            EXPECT_TRUE(p.host.logged("ended: The match went out of step (a desync) at frame 240."));
            EXPECT_TRUE(p.guest.logged("ended: The match went out of step (a desync) at frame 240."));
        }
        EXPECT_TRUE(h.last_match.valid);
        EXPECT_TRUE(h.last_match.was_host);
        EXPECT_EQ(tr::render(h.last_match.line, 0), c.host_line);
        EXPECT_EQ(h.last_match.their_name, "GUEST");
        // The leave records itself: no end message.
        EXPECT_EQ(p.host.last_message(1), c.way != this_side_left ? std::string(c.host_line) : "(none)");
        // The frozen guest does not step, so it has no end line to compare.
        if (*c.guest_line) {
            EXPECT_EQ(tr::render(g.last_match.line, 0), c.guest_line);
            EXPECT_FALSE(g.last_match.was_host);
            EXPECT_EQ(g.last_match.peer_address, "127.0.0.1:" + std::to_string(p.port));
        }
        EXPECT_FALSE(h.session);
    }
}

TEST(OnlineMatchEnd, FailuresToJoin) {
    EnvLan lan;
    // A guest whose game can't start: the host says so and opens its port again.
    {
        Pair p;
        p.guest.game.begin_result = false;
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(run_until(p, 20000, [&] { return p.host.online.messages.size() > 0; }));
        EXPECT_EQ(p.host.last_message(2), "A player couldn't join: Your opponent left the match.");
        EXPECT_EQ(tr::render(p.host.online.notice, 0), "A player couldn't join: Your opponent left the match.");
        // After a failed join the host is waiting again with a session in place, on the same port,
        // as the next guest's address shows.
        EXPECT_EQ(p.host.online.mode, 1);
        ASSERT_TRUE(p.host.online.session);
        // The next guest gets in.
        qv::online_test::Player next(5);
        next.game.begin_result = true;
        OnlineSettings gs = Pair::settings("NEXT");
        gs.address = "127.0.0.1:" + std::to_string(p.port);
        tr::line why;
        ASSERT_TRUE(next.online.join(gs, why));
        ASSERT_TRUE(run_until(p, 20000, [&] {
            // p.pass() steps only the pair, so the third player is ticked here, once after each
            // pass.
            next.online.tick(net::virtual_now_ms);
            return p.host.online.mode == 3 && next.online.mode == 3;
        }));
    }
    // Stage select on one side only: the guest is told which.
    {
        Pair p;
        p.host.online.local.version = std::string(online_protocol_tag) + "+stage";
        ASSERT_TRUE(p.start());
        ASSERT_TRUE(run_until(p, 20000, [&] { return p.guest.online.mode == 0; }));
        // The guest lacks "+stage" and the host has it, so the text names the other side as the
        // one with stage select.
        EXPECT_EQ(p.guest.online.error.id, online_text::APART_STAGE_THEIRS);
        EXPECT_EQ(p.guest.online.error_phase, 6);
        EXPECT_EQ(p.guest.online.messages.back().kind, 2);
        EXPECT_EQ(p.host.online.mode, 1);  // a refused guest leaves the host waiting
    }
    // A local address that nobody answers on.
    {
        Pair p;
        const int unused = qv::online_test::free_udp_port();
        p.guest.online.resolver = [&](const std::string&, std::uint16_t, bool, std::string& numeric,
                                      std::uint16_t& numeric_port) {
            numeric = "127.0.0.1";
            numeric_port = std::uint16_t(unused);
            return true;
        };
        ASSERT_TRUE(p.start(nullptr, "192.168.1.20"));
        ASSERT_TRUE(run_until(p, 30000, [&] { return p.guest.online.mode == 0; }));
        EXPECT_EQ(p.guest.online.error.id, online_text::LOCAL_ADDRESS_FAIL);
        EXPECT_EQ(p.guest.last_message(2),
                  "Couldn't reach the host: check the address, and that the host's game is waiting. 192.168.1.20 is a "
                  "local address: it works only on the same network (Wi-Fi, a hotspot). Over the internet, use the "
                  "host's public address or a VPN like Tailscale.");
    }
}

// A refusal is replaced by a text of its own only when the two versions differ by "+stage" alone.
// Anything else stays as it stands, including refusals cut short, empty, or with ", you have "
// before the part that should come first.
TEST(OnlineMatchEnd, MismatchLines) {
    const std::string ours = "vf4-online-27";
    struct Case {
        std::string refusal;
        int id;  // -1: the refusal as it stands
    } cases[] = {
        {"Your opponent has vf4-online-27+stage, you have vf4-online-27: you both need the same version.",
         online_text::APART_STAGE_THEIRS},
        {"The host has vf4-online-27+stage, you have vf4-online-27: you both need the same version.",
         online_text::APART_STAGE_THEIRS},
        {"The host has vf4-online-26, you have vf4-online-27: you both need the same version.", -1},
        {", you have The host has vf4-online-27+stage", -1},
        {"The host has ", -1},
        {"", -1},
    };
    for (const auto& c : cases) {
        const tr::line l = Online::mismatch_line(c.refusal, ours);
        EXPECT_EQ(l.id, c.id) << c.refusal;
        if (c.id < 0) {
            EXPECT_EQ(l.literal, c.refusal);
        }
    }
    // The reverse case: our version has "+stage" and theirs hasn't. Ours is taken from the
    // argument, so the "x" in the refusal makes no difference.
    EXPECT_EQ(Online::mismatch_line("Your opponent has vf4-online-27, you have x", ours + "+stage").id,
              online_text::APART_STAGE_MINE);
}

// Both sides ask for the automatic delay (-1) over a link of 120 ms with 40 ms jitter, bad enough
// to make it change.
TEST(OnlineMatchEnd, StatisticsAndTheAutoDelay) {
    EnvLan lan;
    net::RelayParams r;
    r.delay_ms = 120;
    r.jitter_ms = 40;
    Pair p;
    p.host_settings.input_delay = -1;
    p.guest_settings.input_delay = -1;
    ASSERT_TRUE(p.start(&r));
    double first_line = -1;
    const double end = net::virtual_now_ms + 60000;
    while (net::virtual_now_ms < end && p.host.online.session) {
        p.pass();
        // Notes only the first statistics line, as time since the match began, so the joining
        // phase doesn't count.
        if (first_line < 0 && p.host.logged("online: frame "))
            first_line = net::virtual_now_ms - p.host.online.match_start_ms;
        // Checked on every pass, so even a brief step above 15 is caught.
        ASSERT_LE(p.host.online.session->config.input_delay, 15);
    }
    // If no line was written the value is still -1 and fails here. Otherwise the first line comes
    // after 10 seconds, at most 100 ms late.
    EXPECT_GE(first_line, 10000);
    EXPECT_LT(first_line, 10100);
    EXPECT_TRUE(p.host.logged("Auto input delay "));
}

}  // namespace
