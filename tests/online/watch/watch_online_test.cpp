// Three online objects in one process on FakeGames: two play by address and
// the host publishes to the lobby stand-in; the third watches by the watch
// code, over the watch WebSocket, over the live stream when the WebSocket is
// refused, and by frames requests alone when both are, and plays the
// players' match to the same states.
#include <gtest/gtest.h>

#include "plat/libcurl.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"
#include "tests/support/online_parts.h"

namespace {

using qv::online_test::Pair;
using qv::online_test::Player;
using vfnet::watch::Viewer;

const std::string code = "WATCHO";
const std::string key(32, 'd');

class OnlineWatch : public testing::Test {
public:
    void SetUp() override {
        vfnet::http::use_curl_for_tests(plat::libcurl());
        if (!vfnet::http::load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        ASSERT_TRUE(lobby.ok());
        call("POST", "/_test/watch_code", R"({"code":")" + code + R"(","key":")" + key + R"("})");
        base = "http://127.0.0.1:" + std::to_string(lobby.port());
        ASSERT_TRUE(pair.start());
        pair.host.online.lobby_base = base;
        pair.host.online.watch_code = code;
        pair.host.online.watch_key = key;
        watcher.online.lobby_base = base;
    }
    void TearDown() override {
        watcher.online.stop();
        pair.host.online.stop();
        pair.guest.online.stop();
        EXPECT_TRUE(qvtest::online_threads_gone());
    }
    std::string call(const std::string& method, const std::string& path, const std::string& body = {}) {
        return qvtest::lobby_call(lobby.port(), method, path, body).body;
    }
    // One pass of all three; the watcher steps once per field as the players do.
    void pass() {
        pair.pass();
        watcher.online.tick(qv::net::virtual_now_ms);
        if (watcher.online.mode == 4 && qv::net::virtual_now_ms >= watcher.next_due) {
            watcher.next_due = std::max(watcher.next_due + 17.384, qv::net::virtual_now_ms);
            watcher.online.step(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(150));
    }
    bool run_until(const std::function<bool()>& done, double limit_ms) {
        const double end = qv::net::virtual_now_ms + limit_ms;
        while (qv::net::virtual_now_ms < end && !done())
            pass();
        return done();
    }
    qvtest::LobbyProcess lobby;
    std::string base;
    Pair pair;
    Player watcher{37};
};

// Runs the players for a while, then watches from the match's start until
// the watcher has caught up and played 1,200 frames.
void watch_a_match(OnlineWatch& t, Pair& pair, Player& watcher, const char* feed_log, std::uint32_t late = 300) {
    ASSERT_TRUE(pair.run_frames(late, 200000));
    watcher.online.watch(code);
    EXPECT_EQ(watcher.online.mode, 4);
    EXPECT_EQ(watcher.online.watch_status(), "Looking for the match WAT-CHO...");
    ASSERT_TRUE(t.run_until([&] { return watcher.online.viewer && watcher.online.viewer->done >= late + 900; }, 120000))
        << watcher.online.watch_status();
    const Viewer& v = *watcher.online.viewer;
    EXPECT_TRUE(watcher.logged("online: watching: caught up"));
    EXPECT_TRUE(watcher.logged(feed_log)) << feed_log;
    EXPECT_FALSE(watcher.logged("out of step"));
    // Every one of the players' hashes (one each 120 frames) whose check has ended.
    EXPECT_EQ(v.hashes_matched, (v.done - 5) / 120 + 1) << v.done;
    EXPECT_EQ(watcher.online.watch_status(), "Watching");
    const std::vector<std::uint64_t> players = pair.straight_run(v.done);
    ASSERT_GE(watcher.game.history.size(), v.done);
    EXPECT_EQ(watcher.game.history[v.done - 1], players[v.done - 1]);
    for (const auto& l : watcher.lines)
        EXPECT_EQ(l.find(key), std::string::npos) << l;
}

TEST_F(OnlineWatch, FromTheStartOverTheWebSocket) {
    watch_a_match(*this, pair, watcher, "online: watching HOST vs GUEST (");
    EXPECT_FALSE(watcher.online.watching.ws_off);
}

TEST_F(OnlineWatch, OverTheStreamWhenTheWebSocketIsRefused) {
    call("POST", "/_test/refuse_ws", R"({"path":"/v1/watch/ws","status":404})");
    watch_a_match(*this, pair, watcher, "online: watching: the WebSocket ended (");
    EXPECT_TRUE(watcher.online.watching.ws_off);
    EXPECT_TRUE(watch_of(watcher.online).stream) << "the live stream is open";
}

TEST_F(OnlineWatch, ByFramesRequestsWhenBothAreRefused) {
    call("POST", "/_test/refuse_ws", R"({"path":"/v1/watch/ws","status":404})");
    call("POST", "/_test/script", R"({"method":"GET","path":"/v1/watch/live","status":429,"body":"{}"})");
    watch_a_match(*this, pair, watcher, "online: watching: the stream ended (429): asking for the frames meanwhile");
    EXPECT_FALSE(watch_of(watcher.online).stream);
}

TEST_F(OnlineWatch, FiveThousandFramesLateCatchesUpUnseen) {
    watch_a_match(*this, pair, watcher, "online: watching HOST vs GUEST (", 5000);
    const Viewer& v = *watcher.online.viewer;
    EXPECT_GE(v.frames_unseen, 4500u);
}

TEST_F(OnlineWatch, ThePlayersNextMatchIsFollowed) {
    ASSERT_TRUE(pair.run_frames(200, 20000));
    watcher.online.watch(code);
    ASSERT_TRUE(run_until([&] { return watcher.online.viewer && watcher.online.viewer->done >= 300; }, 60000));
    const std::uint64_t first = watcher.online.viewer->match_id;
    pair.host.online.stop();
    pair.guest.online.stop();
    ASSERT_TRUE(run_until([&] { return watcher.online.viewer->state == Viewer::over; }, 30000));
    EXPECT_EQ(watcher.online.watch_status(), "The match is over: waiting for their next one...");
    // The same players again, published under the same code.
    ASSERT_TRUE(pair.start());
    pair.host.online.lobby_base = base;
    pair.host.online.watch_code = code;
    pair.host.online.watch_key = key;
    ASSERT_TRUE(run_until([&] {
        return watcher.online.viewer && watcher.online.viewer->match_id != first && watcher.online.viewer->done >= 200;
    }, 60000));
    EXPECT_TRUE(watcher.logged("online: watching WAT-CHO: their next match"));
    EXPECT_EQ(watcher.online.viewer->match_id, pair.host.online.watch_publish.start.id);
    EXPECT_FALSE(watcher.logged("out of step"));
    EXPECT_EQ(watcher.online.mode, 4);
}

TEST_F(OnlineWatch, TheMatchOverAfterItsLastFrameAndAFailure) {
    ASSERT_TRUE(pair.run_frames(200, 20000));
    watcher.online.watch(code);
    ASSERT_TRUE(run_until([&] { return watcher.online.viewer && watcher.online.viewer->done >= 200; }, 60000));
    // The players' match ends: the final push, then nothing more.
    pair.host.online.stop();
    ASSERT_TRUE(run_until([&] { return watcher.online.mode != 4; }, 120000));
    EXPECT_TRUE(watcher.logged("online: watching WAT-CHO: The match is over."));
    EXPECT_TRUE(watcher.online.last_match.valid);
    EXPECT_TRUE(watcher.online.last_match.watched);
    EXPECT_EQ(watcher.online.last_match.watched_code, code);
    EXPECT_EQ(watcher.last_message(1), "The match is over.");

    // An unknown code: nothing to watch.
    watcher.online.watch("NOSUCH");
    ASSERT_TRUE(run_until([&] { return watcher.online.mode != 4; }, 20000));
    EXPECT_EQ(watcher.last_message(2),
              "Nothing to watch with the code NOS-UCH: the match may be over, or the code isn't right.");
    EXPECT_EQ(watcher.online.start_kind, 6);
    EXPECT_EQ(watcher.online.watch_target, "NOSUCH");
}

}  // namespace
