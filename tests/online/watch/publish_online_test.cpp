// Two online objects play by address on FakeGames while the host publishes
// the match to the lobby stand-in: over the feed WebSocket, over HTTPS when
// the feed is refused, stopped by a quota answer; the guest's watcher count.
#include <gtest/gtest.h>

#include "plat/libcurl.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

using qv::online_test::Pair;

const std::string code = "PUBLIS";
const std::string key(32, 'b');

class OnlinePublish : public testing::Test {
protected:
    void SetUp() override {
        vfnet::http::use_curl_for_tests(plat::libcurl());
        if (!vfnet::http::load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        ASSERT_TRUE(lobby.ok());
        call("POST", "/_test/watch_code", R"({"code":")" + code + R"(","key":")" + key + R"("})");
        ASSERT_TRUE(pair.start());
        for (Online* o : {&pair.host.online, &pair.guest.online}) {
            o->lobby_base = "http://127.0.0.1:" + std::to_string(lobby.port());
            o->watch_code = code;
        }
        pair.host.online.watch_key = key;
    }
    void TearDown() override {
        pair.host.online.stop();
        pair.guest.online.stop();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    std::string call(const std::string& method, const std::string& path, const std::string& body = {}) {
        return qvtest::lobby_call(lobby.port(), method, path, body).body;
    }
    // Runs the pair on the virtual clock, the lobby's answers coming on real time.
    bool run_until(const std::function<bool()>& done, double limit_ms = 60000) {
        const double end = qv::net::virtual_now_ms + limit_ms;
        while (qv::net::virtual_now_ms < end && !done()) {
            pair.pass();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return done();
    }
    std::string state() { return call("GET", "/_test/watch_state"); }
    uint32_t lobby_frames() {
        const std::string s = state();
        const size_t at = s.find("\"frames\": ");
        return at == std::string::npos ? 0 : uint32_t(std::stoul(s.substr(at + 10)));
    }
    qvtest::LobbyProcess lobby;
    Pair pair;
};

TEST_F(OnlinePublish, OverTheFeedWithTheHostsInputsAndHashes) {
    ASSERT_TRUE(pair.run_frames(30, 20000));
    const auto& p = pair.host.online.watch_publish;
    EXPECT_TRUE(p.on);
    EXPECT_TRUE(pair.host.logged("online: this match may be watched: watch code"));
    EXPECT_FALSE(pair.guest.online.watch_publish.on) << "only the host publishes";
    ASSERT_TRUE(run_until([&] { return lobby_frames() >= 600; }));
    EXPECT_NE(state().find("\"feeds\": 1"), std::string::npos) << state();
    EXPECT_TRUE(p.started);
    EXPECT_FALSE(pair.host.online.watch_feed_off);
    // The kept pairs are the two sides' own words.
    const auto& h = *pair.host.online.session;
    const auto& g = *pair.guest.online.session;
    for (uint32_t f = 0; f < 600; ++f) {
        ASSERT_EQ(p.inputs[2 * f], h.local_inputs[f]) << f;
        ASSERT_EQ(p.inputs[2 * f + 1], g.local_inputs[f]) << f;
    }
    for (const auto& l : pair.host.lines)
        EXPECT_EQ(l.find(key), std::string::npos) << l;
}

TEST_F(OnlinePublish, OverHttpsWhenTheFeedIsRefusedAndTheFinalPush) {
    call("POST", "/_test/refuse_ws", R"({"path":"/v1/watch/feed","status":403})");
    ASSERT_TRUE(pair.run_frames(30, 20000));
    ASSERT_TRUE(run_until([&] { return lobby_frames() >= 300; }));
    EXPECT_TRUE(pair.host.online.watch_feed_off);
    EXPECT_TRUE(pair.host.logged("watching: the host's WebSocket closed ("));
    EXPECT_TRUE(pair.host.logged(": sending over HTTPS"));
    // The match ends: the final push goes at once, over HTTPS.
    pair.host.online.match_ended(tr::line{}, false);
    EXPECT_EQ(pair.host.online.watch_publish.flags & 1, 1);
    EXPECT_TRUE(qvtest::wait_until([&] { return state().find("\"final\": true") != std::string::npos; })) << state();
    const std::string log = call("GET", "/_test/log");
    EXPECT_EQ(log.find(key), std::string::npos);
    EXPECT_NE(log.find("/v1/watch/push?w=" + code + "&k="), std::string::npos);
}

// A host who stops (as at quit) sends the final push as a counted request:
// the quit's wait for requests in flight covers it, and it arrives after
// the object has let go of everything.
TEST_F(OnlinePublish, TheFinalPushOfAStopIsCountedAndArrives) {
    ASSERT_TRUE(pair.run_frames(30, 20000));
    ASSERT_TRUE(run_until([&] { return lobby_frames() >= 300; }));
    ASSERT_EQ(requests_in_flight.load(), 0);
    pair.host.online.stop();
    EXPECT_GE(requests_in_flight.load(), 1);
    EXPECT_TRUE(qvtest::wait_until([&] { return state().find("\"final\": true") != std::string::npos; })) << state();
    EXPECT_TRUE(qvtest::wait_until([&] { return requests_in_flight.load() == 0; }));
}

TEST_F(OnlinePublish, AQuotaAnswerStopsThePublicationAndTheMatchGoesOn) {
    call("POST", "/_test/watch_script", R"({"body":{"off":true}})");
    ASSERT_TRUE(pair.run_frames(30, 20000));
    ASSERT_TRUE(run_until([&] { return !pair.host.online.watch_publish.on; }, 20000));
    EXPECT_TRUE(pair.host.logged("watching: the lobby takes no more matches this month"));
    EXPECT_TRUE(pair.host.online.watch_feed_off);
    EXPECT_FALSE(pair.host.online.watch_feed);
    ASSERT_TRUE(pair.run_frames(400, 20000)) << "the match goes on";
    EXPECT_EQ(lobby_frames(), 0u);
}

TEST_F(OnlinePublish, TheGuestAsksTheCountWhileTheFiguresAreShown) {
    ASSERT_TRUE(pair.run_frames(30, 20000));
    Online& guest = pair.guest.online;
    EXPECT_EQ(guest.watch_count, -1);
    // Not shown: no request even after the 3 s.
    ASSERT_TRUE(run_until([&] { return qv::net::virtual_now_ms > guest.watch_count_next_ms + 100; }));
    EXPECT_FALSE(guest.watch_count_fetch);
    guest.stats_shown_ms = qv::net::virtual_now_ms;
    pair.pass();
    ASSERT_TRUE(guest.watch_count_fetch);
    EXPECT_EQ(guest.watch_count_next_ms, qv::net::virtual_now_ms + 60000);
    ASSERT_TRUE(run_until([&] { return guest.watch_count >= 0; }, 10000));
    EXPECT_EQ(guest.watch_count, 0);
}

}  // namespace
