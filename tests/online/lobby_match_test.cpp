// Whole matches through the stand-in: a room code, a quick match, a third
// player in the room's line who plays the host once the guest made way,
// and both hidden behind coturn with time-limited credentials (the
// online_turn fixture starts it; QV_TURN_DIR names its folder).
#include <fstream>

#include "online/online_texts.h"
#include "tests/online/lobby_rig.h"

namespace qv::online_test {
namespace {

// Several players on one virtual clock; HTTP runs in real time beside it.
struct Table {
    // Not owned. A case can take a player out of the list to freeze it, as its ticks and frames
    // both come from here.
    std::vector<Player*> players;
    // Moves the shared clock by 2 ms and gives each player one tick and at most one frame.
    void pass() {
        net::virtual_now_ms += 2;
        for (Player* p : players) {
            p->online.tick(net::virtual_now_ms);
            if (p->online.mode == 3 && net::virtual_now_ms >= p->next_due) {
                // The next frame is counted from the last due time, not from now, so the 2 ms
                // grain doesn't slow the average rate. A backlog is cut to 100 ms: due at 1000
                // with the clock at 1300, the next frame is due at 1200 and not at 1017.384.
                p->next_due = std::max(p->next_due + 17.384, net::virtual_now_ms - 100);
                p->online.step(p->next_word());
            } else if (p->online.mode != 3) {
                // Outside a match the due time follows the clock, so a new match starts with a
                // frame due at once and no backlog from the wait before it.
                p->next_due = net::virtual_now_ms;
            }
        }
        // Real time for the HTTP workers. Without it the virtual clock would race ahead of answers
        // that are still on their way.
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    template <typename Cond>
    bool until(Cond cond, int bound_ms = 30000) {
        // The bound is real time, because the virtual clock moves 2 ms for every 0.3 ms or more of
        // sleep and would run out far sooner.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            pass();
        }
        return true;
    }
};

// Mode 3 alone doesn't prove that frames are getting through, so the session must also have run.
// The default of 60 frames is about a second of virtual time (60 x 17.384 ms).
bool playing(const Player& p, std::uint32_t frames = 60) {
    return p.online.mode == 3 && p.online.session && p.online.session->frame >= frames;
}

struct Turn {
    std::string dir;
    int port = 0;
    std::string secret_file;
    // The port stays 0 when the variable is unset, and is 0 too when the file can't be opened or
    // holds no number, so this one test covers all three.
    bool ok() const { return port > 0; }
    Turn() {
        const char* d = std::getenv("QV_TURN_DIR");
        if (!d)
            return;
        dir = d;
        std::ifstream f(dir + "/port");
        f >> port;
        secret_file = dir + "/secret";
    }
};

using LobbyMatch = LobbyTest;

TEST_F(LobbyMatch, ARoomCode) {
    Player host(11), guest(23);
    Table t{{&host, &guest}};
    tr::line why;
    ASSERT_TRUE(host.online.host_code(lobby_settings(lobby, "HOST"), "", why));
    // The guest needs the room's code, so the host has to reach phase 3 before `join_code` is
    // called.
    ASSERT_TRUE(t.until([&] { return host.online.lobby_phase == 3; }));
    ASSERT_TRUE(is_room_code(host.online.room_code));
    ASSERT_TRUE(guest.online.join_code(lobby_settings(lobby, "GUEST"), host.online.room_code, false, why));
    ASSERT_TRUE(t.until([&] { return playing(host) && playing(guest); }));
    EXPECT_EQ(host.online.their_name(), "GUEST");
    EXPECT_EQ(guest.online.their_name(), "HOST");
    EXPECT_EQ(guest.online.their_country, "DE");
    EXPECT_TRUE(host.online.room_persists);
    // The host heard of its guest on the room's socket, not by waiting.
    EXPECT_TRUE(request_log(lobby, "/v1/wait").empty());
    // The room lasts: its socket is kept during the match, and opened again
    // when the lobby closes it.
    auto room_sockets = [&] {
        int n = 0;
        for (const Logged& e : request_log(lobby))
            n += e.path.rfind("/v1/room/ws?", 0) == 0 && e.status == 101;
        return n;
    };
    // Taken before the sockets are closed; one more upgrade than this proves that the host opened
    // a new socket.
    const int before = room_sockets();
    EXPECT_GE(before, 1);
    lobby.call("POST", "/_test/close_sockets", "{}");
    EXPECT_TRUE(t.until([&] { return room_sockets() > before; })) << before;
    // Losing the room's socket must not end the match that is being played.
    EXPECT_EQ(host.online.mode, 3);
    host.online.stop();
    guest.online.stop();
}

// The guest's program dies during a lasting room's match: the room opens
// again, and its page tells the host why the match ended.
TEST_F(LobbyMatch, AGuestThatStopsAnsweringIsToldOnTheRoomsPage) {
    Player host(11), guest(23);
    Table t{{&host, &guest}};
    tr::line why;
    ASSERT_TRUE(host.online.host_code(lobby_settings(lobby, "HOST"), "", why));
    ASSERT_TRUE(t.until([&] { return host.online.lobby_phase == 3; }));
    ASSERT_TRUE(guest.online.join_code(lobby_settings(lobby, "GUEST"), host.online.room_code, false, why));
    ASSERT_TRUE(t.until([&] { return playing(host) && playing(guest); }));
    // The guest is neither ticked nor stopped, so it sends no goodbye and the host has to find out
    // from the silence.
    t.players = {&host};  // the guest runs no more
    ASSERT_TRUE(t.until([&] { return host.online.mode == 1 && host.online.lobby_phase == 3; }));
    EXPECT_TRUE(host.online.last_match.stopped_answering);
    EXPECT_EQ(host.online.notice.id, online_text::OPPONENT_STOPPED);
    EXPECT_EQ(tr::render(host.online.notice, 0), "GUEST's game stopped answering.");
    host.online.stop();
    guest.online.stop();
}

TEST_F(LobbyMatch, AQuickMatch) {
    Player a(11), b(23);
    Table t{{&a, &b}};
    tr::line why;
    ASSERT_TRUE(a.online.find_random(lobby_settings(lobby, "AAA"), why));
    // The first player must hold its ticket before the second one enters. Otherwise it would be
    // open which of them waited longer, and with it who hosts.
    ASSERT_TRUE(t.until([&] { return !a.online.random_ticket.empty(); }));
    ASSERT_TRUE(b.online.find_random(lobby_settings(lobby, "BBB"), why));
    ASSERT_TRUE(t.until([&] { return playing(a) && playing(b); }));
    // The one that waited longer hosts.
    EXPECT_TRUE(a.online.is_host);
    EXPECT_FALSE(b.online.is_host);
    EXPECT_EQ(a.online.room_code, b.online.room_code);
    EXPECT_TRUE(a.logged("online: a random opponent (BBB, DE): hosting room "));
    EXPECT_TRUE(b.logged("online: a random opponent (AAA, DE): joining room "));
    a.online.stop();
    b.online.stop();
}

TEST_F(LobbyMatch, ThePingLimitHoldsTheMatchAndSearchesAgainAvoidingTheRoom) {
    struct Case {
        int limit;
        bool plays;
    } cases[] = {{1000, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        lobby.call("POST", "/_test/reset");
        Player a(11), b(23);
        Table t{{&a, &b}};
        OnlineSettings sa = lobby_settings(lobby, "AAA");
        // The limit is set for one side only, which is why the two players get different notices
        // when it fails.
        sa.max_ping = c.limit;
        tr::line why;
        ASSERT_TRUE(a.online.find_random(sa, why));
        ASSERT_TRUE(t.until([&] { return !a.online.random_ticket.empty(); }));
        ASSERT_TRUE(b.online.find_random(lobby_settings(lobby, "BBB"), why));
        ASSERT_TRUE(t.until([&] { return a.online.ping_check; }));
        // The measurement comes before the first frame: while it runs, the match has not started.
        EXPECT_NE(a.online.mode, 3);
        if (c.plays) {
            ASSERT_TRUE(t.until([&] { return playing(a) && playing(b); }));
            EXPECT_TRUE(a.logged(" ms: within the 1000 ms allowed"));
        } else {
            // Read now, as the player is about to leave this room and the code is needed for the
            // checks of the avoid list.
            const std::string code = a.online.room_code;
            ASSERT_TRUE(t.until([&] { return a.online.lobby_phase == 5 && b.online.lobby_phase == 5; }));
            EXPECT_EQ(a.online.notice.id, online_text::TOO_FAR_FOR_YOU);
            EXPECT_EQ(b.online.notice.id, online_text::TOO_FAR_FOR_THEM);
            ASSERT_EQ(a.online.avoid.size(), 1u);
            EXPECT_EQ(a.online.avoid[0].code, code);
            EXPECT_EQ(b.online.avoid.size(), 1u);
            // Back in the pool, the two are not paired again.
            const double until = net::virtual_now_ms + 3000;
            // Lets 3 s of virtual time pass. The condition is the time itself, so the result is
            // left alone and the checks after it tell whether the two stayed apart.
            t.until([&] { return net::virtual_now_ms > until; });
            EXPECT_EQ(a.online.lobby_phase, 5);
            EXPECT_EQ(b.online.lobby_phase, 5);
            const auto entries = request_log(lobby, "/v1/random");
            // Two first entries and at least one return to the pool. Either player may have sent
            // the last one: both avoid the same single room, so the text is the same.
            ASSERT_GE(entries.size(), 3u);
            EXPECT_NE(entries.back().body.find(R"("avoid":[")" + code + R"("])"), std::string::npos)
                << entries.back().body;
        }
        a.online.stop();
        b.online.stop();
    }
}

TEST_F(LobbyMatch, AThirdPlayerInTheLinePlaysTheHostOnceTheGuestMadeWay) {
    Player host(11), guest(23), third(37);
    // Both players in the game, then out of it: the match is decided.
    bool in = true;
    // Takes the place of the game's memory. `in` is captured by reference, so a change of it in
    // the test shows at the host's next reading.
    host.online.probes.match_state = [&in](naomi2::Vf4MatchState& m) {
        m = {};
        m.scene = 5;
        m.p1_present = m.p2_present = in;
        return true;
    };
    // Offers no round reading, so the host has to work from the match state above.
    host.online.probes.round_state = [](naomi2::Vf4RoundState&) { return false; };
    Table t{{&host, &guest, &third}};
    tr::line why;
    ASSERT_TRUE(host.online.host_code(lobby_settings(lobby, "HOST"), "", why));
    ASSERT_TRUE(t.until([&] { return host.online.lobby_phase == 3; }));
    const std::string code = host.online.room_code;
    ASSERT_TRUE(guest.online.join_code(lobby_settings(lobby, "GUEST"), code, false, why));
    ASSERT_TRUE(t.until([&] { return playing(host, 40) && playing(guest, 40); }));
    ASSERT_TRUE(third.online.join_code(lobby_settings(lobby, "THIRD"), code, false, why));
    // The third player must be in line before `in` goes false, since the guest makes way for
    // someone who is waiting.
    ASSERT_TRUE(t.until([&] { return third.online.queue_position == 1; }));
    in = false;
    ASSERT_TRUE(t.until([&] { return guest.online.mode == 0; }));
    EXPECT_EQ(guest.online.last_match.line.id, online_text::MADE_WAY_GUEST);
    EXPECT_TRUE(host.logged("online: the match decided: 1 in the room's line: the guest makes way"));
    EXPECT_EQ(host.online.last_match.line.id, online_text::MADE_WAY_HOST);
    in = true;
    // `in` is true again before this wait, so the next match has both players present. The lambda
    // after << gathers the logs of both sides, and GoogleTest evaluates it only if the wait fails.
    ASSERT_TRUE(t.until([&] { return playing(host) && playing(third); })) << [&] {
        std::string all;
        for (Player* p : {&host, &third})
            for (const auto& l : p->lines)
                all += l + "\n";
        return all;
    }();
    // The third player got in without a new code: the room outlives the match with the first
    // guest.
    EXPECT_EQ(host.online.room_code, code);
    EXPECT_EQ(host.online.their_name(), "THIRD");
    EXPECT_TRUE(host.logged("online: the room stays: open again for the next in line"));
    host.online.stop();
    third.online.stop();
}

class LobbyRelay : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the body from running, so the cases need no check of their own for
        // the relay.
        if (!turn.ok())
            GTEST_SKIP() << "no relay fixture (QV_TURN_DIR)";
    }
    void TearDown() override { EXPECT_TRUE(qvtest::online_threads_gone()); }
    std::vector<std::string> lobby_args(bool expired) const {
        std::vector<std::string> a = {"--test-control", "--hold-ms", "200", "--turn",
                                      "127.0.0.1:" + std::to_string(turn.port), "--turn-secret-file",
                                      turn.secret_file};
        if (expired)
            a.push_back("--turn-expired");
        return a;
    }
    Turn turn;
    net::VirtualClock clock{1000};
    LocalIp ip{"127.0.0.1"};
};

TEST_F(LobbyRelay, BothHiddenMatchThroughTheRelay) {
    // One process serves both rounds; the players are new in each.
    qvtest::LobbyProcess lobby(lobby_args(false));
    ASSERT_TRUE(lobby.ok());
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "quick match" : "room code");
        Player a(11), b(23);
        Table t{{&a, &b}};
        OnlineSettings sa = lobby_settings(lobby, "AAA"), sb = lobby_settings(lobby, "BBB");
        // With both sides hidden, neither may fall back on a direct path, and the checks of
        // `through_relay` below ask it of each.
        sa.hide_ip = sb.hide_ip = true;
        tr::line why;
        if (quick) {
            ASSERT_TRUE(a.online.find_random(sa, why));
            ASSERT_TRUE(t.until([&] { return !a.online.random_ticket.empty(); }));
            ASSERT_TRUE(b.online.find_random(sb, why));
        } else {
            ASSERT_TRUE(a.online.host_code(sa, "", why));
            ASSERT_TRUE(t.until([&] { return a.online.lobby_phase == 3; }));
            ASSERT_TRUE(b.online.join_code(sb, a.online.room_code, false, why));
        }
        ASSERT_TRUE(t.until([&] { return playing(a) && playing(b); }, 60000));
        EXPECT_TRUE(a.online.room_link->through_relay());
        EXPECT_TRUE(b.online.room_link->through_relay());
        // Checked before the stops, while each player still has the credential it is playing with.
        for (Player* p : {&a, &b})
            for (const auto& l : p->lines)
                EXPECT_EQ(l.find(p->online.relay_credential), std::string::npos) << l;
        a.online.stop();
        b.online.stop();
    }
}

TEST_F(LobbyRelay, ExpiredCredentialsLeaveNoRelay) {
    qvtest::LobbyProcess lobby(lobby_args(true));
    ASSERT_TRUE(lobby.ok());
    Player a(11);
    Table t{{&a}};
    OnlineSettings s = lobby_settings(lobby, "AAA");
    s.hide_ip = true;
    tr::line why;
    ASSERT_TRUE(a.online.host_code(s, "", why));
    // Waits for the host to drop back to mode 0, with a longer real bound than usual because a
    // real relay has to answer first.
    ASSERT_TRUE(t.until([&] { return a.online.mode == 0; }, 60000));
    EXPECT_EQ(a.online.error.id, online_text::HIDE_IP_NO_RELAY);
    // The relay's refusal comes before the room is requested, so the lobby never hears of a host.
    EXPECT_TRUE(request_log(lobby, "/v1/host").empty());
}

}  // namespace
}  // namespace qv::online_test
