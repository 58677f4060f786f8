// A watcher with a real adapter on the synthetic game: two online objects on
// boards play by address, the host publishes its match to the lobby
// stand-in (its boot block made ready for watchers), and a third object on a
// board of its own watches from the start, matching every one of the
// players' hashes.
#include <gtest/gtest.h>

#include "board/board.h"
#include "plat/libcurl.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/online/match_pair.h"
#include "tests/online/wait.h"
#include "tests/support/lobby_process.h"

namespace {

namespace net = qv::net;

struct BoardSide {
    std::unique_ptr<naomi2::Board> board;
    Online online;
    std::vector<std::string> lines;
    double next_due = 0;
    std::uint64_t words;
    std::uint16_t word = 0;
    BoardSide(std::uint32_t seed, std::uint64_t w) : board(vf4_test::zzz_board(seed)), online(board.get()), words(w) {
        online.adapter.desync_test_frame = 0;
        online.log_sink = [this](const std::string& l) { lines.push_back(l); };
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
    }
    std::uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        if ((words >> 60) == 0)
            word = static_cast<std::uint16_t>((words >> 40) & 0x1FF);
        return word;
    }
    void turn(int playing_mode) {
        online.tick(net::virtual_now_ms);
        if (online.mode != playing_mode) {
            next_due = net::virtual_now_ms;
            return;
        }
        if (net::virtual_now_ms >= next_due) {
            next_due = std::max(next_due + 17.384, net::virtual_now_ms);
            online.step(next_word());
        }
    }
    bool logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST(OnlineBoardWatch, TheWatcherMatchesEveryPlayersHash) {
    vfnet::http::use_curl_for_tests(plat::libcurl());
    if (!vfnet::http::load_curl())
        GTEST_SKIP() << "no libcurl on this system";
    ::setenv("VF3_TEST_LAN", "none", 1);
    qvtest::LobbyProcess lobby;
    ASSERT_TRUE(lobby.ok());
    const std::string code = "BOARDS", key(32, 'e');
    qvtest::lobby_call(lobby.port(), "POST", "/_test/watch_code",
                       R"({"code":")" + code + R"(","key":")" + key + R"("})");
    const std::string base = "http://127.0.0.1:" + std::to_string(lobby.port());
    {
        net::VirtualClock clock(1000);
        qv::online_test::NoLocalAddress no_address;
        BoardSide host(0x1000, 13), guest(0x7000, 22), watcher(0x9000, 5);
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
        const double limit = net::virtual_now_ms + 300000;
        while (net::virtual_now_ms < limit) {
            net::virtual_now_ms += 2;
            host.turn(3);
            guest.turn(3);
            watcher.turn(4);
            ASSERT_TRUE(host.online.session && host.online.session->state != 2);
            if (!watching && host.online.watch_publish.started) {
                watcher.online.watch(code);
                watching = true;
            }
            const auto* v = watcher.online.viewer.get();
            if (v && (v->done >= 1200 || v->state == vfnet::watch::Viewer::out_of_step))
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto* v = watcher.online.viewer.get();
        ASSERT_TRUE(v);
        EXPECT_NE(v->state, vfnet::watch::Viewer::out_of_step) << v->why;
        EXPECT_GE(v->done, 1200u);
        // A hash every 120 frames: each one whose check has ended.
        EXPECT_EQ(v->hashes_matched, (v->done - 5) / 120 + 1) << v->done;
        EXPECT_FALSE(watcher.logged("out of step"));
        watcher.online.stop();
        host.online.stop();
        guest.online.stop();
    }
    EXPECT_TRUE(qvtest::online_threads_gone());
    ::unsetenv("VF3_TEST_LAN");
}

}  // namespace
