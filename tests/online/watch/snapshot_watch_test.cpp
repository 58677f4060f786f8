// A late watcher in one process: two online objects play on FakeGames
// with a state version and a 4 MiB state while the host publishes to the
// lobby stand-in, whose start records (by the test's say) offer snapshots;
// a third object watches 5,000 frames late. It starts from the host's
// snapshot and matches every hash after it; refused parts are sent again,
// and a snapshot let go leaves the watcher to run the match from its start.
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

const std::string code = "LATEWA";
const std::string key(32, 'f');
constexpr std::size_t state_size = 4u << 20;
constexpr std::uint32_t late = 5000;

class LateWatcher : public testing::Test {
public:
    void SetUp() override {
        vfnet::http::use_curl_for_tests(plat::libcurl());
        if (!vfnet::http::load_curl())
            GTEST_SKIP() << "no libcurl on this system";
        ASSERT_TRUE(lobby.ok());
        call("POST", "/_test/watch_code", R"({"code":")" + code + R"(","key":")" + key + R"("})");
        call("POST", "/_test/watch_snap", R"({"code":")" + code + R"("})");
        base = "http://127.0.0.1:" + std::to_string(lobby.port());
        for (Player* p : {&pair.host, &pair.guest, &watcher}) {
            p->game.version = 1;
            p->game.set_state_size(state_size);
        }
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
    void pass() {
        pair.pass();
        // The FakeGame runs thousands of frames a second: held to three a
        // field here, as a real game's catching up is slow, so that a
        // snapshot is worth having.
        if (watcher.online.viewer)
            watcher.online.viewer->catchup_max_frames = 3;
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
    // Watches 5,000 frames late until the snapshot is settled and the watcher
    // has played 900 frames past the players' frame then.
    void watch_late() {
        ASSERT_TRUE(pair.run_frames(late, 400000));
        watcher.online.watch(code);
        ASSERT_TRUE(run_until(
            [&] {
                return watcher.online.viewer && watcher.online.viewer->done >= late + 900 &&
                       watch_of(watcher.online).snap_state == 3;
            },
            300000))
            << watcher.online.watch_status();
        const Viewer& v = *watcher.online.viewer;
        EXPECT_FALSE(watcher.logged("out of step"));
        EXPECT_EQ(watch_of(watcher.online).snap_state, 3);
        // The players' state at the watcher's frame.
        const std::vector<std::uint64_t> players = pair.straight_run(v.done);
        ASSERT_GE(watcher.game.history.size(), v.done);
        EXPECT_EQ(watcher.game.history[v.done - 1], players[v.done - 1]);
        EXPECT_GE(v.hashes_matched, 5u);
        for (const Player* p : {&watcher, &pair.host})
            for (const auto& l : p->lines)
                EXPECT_EQ(l.find(key), std::string::npos) << l;
    }
    qvtest::LobbyProcess lobby;
    std::string base;
    Pair pair;
    Player watcher{37};
};

TEST_F(LateWatcher, StartsFromTheHostsSnapshot) {
    watch_late();
    const Viewer& v = *watcher.online.viewer;
    EXPECT_TRUE(watcher.logged("online: watching: from the host's snapshot at frame ")) << watcher.lines.back();
    EXPECT_GE(v.snapshot_frame, late);
    EXPECT_LT(v.frames_unseen, late - 1000) << "the match wasn't run from its start";
    EXPECT_TRUE(pair.host.logged("online: watching: a snapshot for a watcher come late, frame "));
    EXPECT_EQ(pair.host.online.watch_snapper.sent, 1);
    // At least every hash after the snapshot whose check has ended (the
    // watcher ran from the start while the snapshot was pending).
    EXPECT_GE(v.hashes_matched, (v.done - 5) / 120 - (v.snapshot_frame - 1) / 120) << v.snapshot_frame;
}

TEST_F(LateWatcher, ArrivesAfterThreeRefusedParts) {
    call("POST", "/_test/script", R"({"method":"POST","path":"/v1/watch/snap","status":503,"body":"{}","times":3})");
    watch_late();
    EXPECT_TRUE(watcher.logged("online: watching: from the host's snapshot at frame ")) << [&] {
        std::string all;
        for (const auto& l : watcher.lines)
            all += l + "\n";
        for (const auto& l : pair.host.lines)
            all += l + "\n";
        return all;
    }();
    EXPECT_TRUE(pair.host.logged("online: watching: a part of the snapshot wasn't taken (503)"));
    EXPECT_EQ(pair.host.online.watch_snapper.sent, 1);
    EXPECT_EQ(pair.host.online.watch_snapper.let_go, 0);
}

TEST_F(LateWatcher, FourRefusalsLetItGoAndTheMatchRunsFromItsStart) {
    call("POST", "/_test/script", R"({"method":"POST","path":"/v1/watch/snap","status":503,"body":"{}","times":4})");
    watch_late();
    const Viewer& v = *watcher.online.viewer;
    EXPECT_TRUE(pair.host.logged(
        "online: watching: the snapshot let go (a watcher come late catches up from the match's start)"));
    EXPECT_EQ(pair.host.online.watch_snapper.sent, 0);
    EXPECT_FALSE(watcher.logged("from the host's snapshot"));
    EXPECT_TRUE(watcher.logged(": the match from its start"));
    EXPECT_EQ(v.snapshot_frame, 0u);
    EXPECT_GE(v.frames_unseen, 4500u);
}

}  // namespace
