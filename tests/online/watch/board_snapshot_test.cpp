// Snapshots on the synthetic game's boards with their real adapters: a
// published match makes no snapshot even when the lobby wants one (the
// adapter's state has no stable form), and a snapshot given to a board's
// watcher is refused as another format while it goes on from the start.
#include <gtest/gtest.h>

#include "plat/libcurl.h"
#include "tests/online/board_player.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"
#include "tests/support/online_parts.h"

namespace {

using qv::online_test::BoardPlayer;
using vfnet::watch::Viewer;

TEST(BoardSnapshot, NoneMadeAndNoneTaken) {
    vfnet::http::use_curl_for_tests(plat::libcurl());
    if (!vfnet::http::load_curl())
        GTEST_SKIP() << "no libcurl on this system";
    ::setenv("VF3_TEST_LAN", "none", 1);
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    const std::string code = "BSNAPS", key(32, 'g');
    qvtest::lobby_call(lobby.port(), "POST", "/_test/watch_code",
                       R"({"code":")" + code + R"(","key":")" + key + R"("})");
    const std::string base = "http://127.0.0.1:" + std::to_string(lobby.port());
    {
        qv::net::VirtualClock clock(1000);
        qv::online_test::NoLocalAddress no_address;
        BoardPlayer host(0x1000, 13), guest(0x7000, 22), watcher(0x9000, 5);
        std::vector<std::string> lines;
        watcher.online.log_sink = [&](const std::string& l) { lines.push_back(l); };
        const int port = qv::online_test::free_udp_port();
        OnlineSettings hs;
        hs.udp_port = port;
        hs.input_delay = 1;
        tr::line why;
        ASSERT_TRUE(host.online.host(hs, why)) << why.literal;
        OnlineSettings gs;
        gs.input_delay = 1;
        gs.address = "127.0.0.1:" + std::to_string(port);
        ASSERT_TRUE(guest.online.join(gs, why)) << why.literal;
        host.online.lobby_base = watcher.online.lobby_base = base;
        host.online.watch_code = code;
        host.online.watch_key = key;
        bool watching = false;
        double watcher_due = 0;
        const double limit = qv::net::virtual_now_ms + 300000;
        while (qv::net::virtual_now_ms < limit) {
            qv::net::virtual_now_ms += 2;
            // The lobby wants a snapshot all along.
            host.online.watch_snapper.wanted = true;
            host.turn();
            guest.turn();
            watcher.online.tick(qv::net::virtual_now_ms);
            if (watcher.online.mode == 4 && qv::net::virtual_now_ms >= watcher_due) {
                watcher_due = std::max(watcher_due + 17.384, qv::net::virtual_now_ms);
                watcher.online.step(0);
            }
            ASSERT_TRUE(host.online.session && host.online.session->state != 2);
            ASSERT_EQ(host.online.watch_snapper.state, 0) << "a snapshot job on a board";
            ASSERT_FALSE(host.online.watch_snapper.job);
            if (!watching && host.online.watch_publish.started) {
                watcher.online.watch(code);
                watching = true;
            }
            const auto* v = watcher.online.viewer.get();
            if (v && (v->done >= 300 || v->state == Viewer::out_of_step))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ASSERT_TRUE(watcher.online.viewer);
        Viewer& v = *watcher.online.viewer;
        ASSERT_GE(v.done, 300u);
        EXPECT_GT(host.online.session->frame, 300u);
        // A snapshot of this match, as a game with a state version would make it.
        vfnet::watch::Snapshot snap;
        snap.id = v.match_id;
        snap.frame = v.done + 1000;
        snap.version = 1;
        host.online.game->save_state(snap.state);
        snap.hash = vfnet::watch::snapshot_hash(snap.state.data(),
                                                       snap.state.data() + snap.state.size(),
                                                       host.online.game->hash_skip());
        const std::uint32_t done = v.done;
        const std::int32_t state = v.state;
        EXPECT_FALSE(vfnet::watch::take_snapshot(v, snap));
        EXPECT_EQ(v.why, "another format");
        EXPECT_EQ(v.done, done);
        EXPECT_EQ(v.state, state);
        EXPECT_EQ(v.snapshot_frame, 0u);
        EXPECT_EQ(watch_of(watcher.online).snap_state, 3) << "the start record offers none";
        for (const auto& l : lines)
            EXPECT_EQ(l.find("snapshot"), std::string::npos) << l;
        std::printf("board_state_bytes=%zu\n", snap.state.size());
        watcher.online.stop();
        host.online.stop();
        guest.online.stop();
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
    ::unsetenv("VF3_TEST_LAN");
}

}  // namespace
