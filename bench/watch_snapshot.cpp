// Snapshots for late watchers: per FakeGame-like state of 8, 32 and 64 MiB
// (one page in eight random, the rest zero) the job's copy, hash and pack
// times, the packed size and parts, the longest the main thread waited for
// a job it stopped (wait_done mid-copy, and the step's stop), and the
// sending to the lobby stand-in on loopback under the pace rule; then the
// synthetic game's board state size.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "net/clock.h"
#include "net/session.h"
#include "net/vf4/adapter.h"
#include "net/watch/record.h"
#include "net/watch/snap_send.h"
#include "net/watch/snapshot.h"
#include "online/online.h"
#include "plat/libcurl.h"
#include "tests/net/vf4/zzz_board.h"
#include "tests/support/lobby_process.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_memory_link.h"

namespace {

// Times the making and sending of a snapshot for late watchers at three state sizes. ring_with
// prepares a session with snapshots in its ring; one_size starts a job on it, stops it twice
// midway to measure the wait, then lets a third finish. The finished Snapper moves into an Online,
// whose polling sends the parts to a local lobby process. main must load libcurl and register the
// code, key and start record with that lobby first.
const std::string code = "BENCHS";
const std::string key(32, 'h');
constexpr std::uint64_t id = 0x5eed5eed;

// The session is given raw pointers to link and game; one_size declares both before it, so they
// are destroyed after it.
std::unique_ptr<vfnet::Session> ring_with(qv::net::FakeGame& game, qv::net::MemoryLink& link, std::size_t mib) {
    auto s = std::make_unique<vfnet::Session>(&link, &game, vfnet::PeerIdentity{"vf4 test", "t1", 1, "HOST", ""},
                                              vfnet::Session::Config{}, true, std::vector<std::uint8_t>(16, 1));
    // Seeded by the size, so each size has the same contents on every run.
    std::mt19937_64 r(mib);
    std::vector<unsigned char> state(mib << 20, 0);
    // Steps over eight pages at a time: of the 2048 pages in 8 MiB, 256 are filled, which is 1 MiB
    // of random data.
    for (std::size_t page = 0; page < state.size() / 4096; page += 8)
        for (std::size_t i = 0; i < 4096; i += 8) {
            const std::uint64_t v = r();
            std::memcpy(state.data() + page * 4096 + i, &v, 8);
        }
    const std::size_t n = s->snapshots.size();
    s->frame = 1000;
    s->peer_inputs.assign(1000, 0);
    // Fills n - 1 slots, with the frames just before 1000. With n = 10, frames 991 to 999 go to
    // slots 1 to 9, and slot 0, the place of frame 1000, stays as it was.
    for (std::uint32_t f = 1000 - std::uint32_t(n - 1); f < 1000; ++f) {
        s->snapshots[f % n] = state;
        s->snapshot_frames[f % n] = std::int32_t(f);
    }
    return s;
}

void one_size(std::size_t mib, int port) {
    qv::net::MemoryLink link;
    qv::net::FakeGame game;
    game.version = 1;
    auto session = ring_with(game, link, mib);
    vfnet::watch::Snapper s;
    double wait_max = 0;
    // A wait_done while the job copies, then the step's stop.
    for (int k = 0; k < 2; ++k) {
        s.wanted = true;
        // Puts the last job far in the past, so the time since then cannot hold back a new one.
        s.last_job_ms = -1e18;
        vfnet::watch::Snapper::start(s, *session, game, id, vfnet::steady_ms());
        // Into the copy: a few pieces in, well before its end.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Only a notice: the wait is still measured, but it then says little about stopping a copy
        // midway.
        if (!s.job || !s.job->copying.load())
            std::printf("(the copy ended before the stop)\n");
        const double t0 = vfnet::steady_ms();
        if (k == 0)
            vfnet::watch::wait_done(s);
        else
            vfnet::watch::stop_job_before_reuse(s, s.snap_frame + s.ring_span);
        wait_max = std::max(wait_max, vfnet::steady_ms() - t0);
    }
    s.wanted = true;
    s.last_job_ms = -1e18;
    vfnet::watch::Snapper::start(s, *session, game, id, vfnet::steady_ms());
    // start is called again on each turn because that call also moves a running job on to its next
    // state.
    while (s.state == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        vfnet::watch::Snapper::start(s, *session, game, id, vfnet::steady_ms());
    }
    // The session does not advance here, so the slot still holds the state the job copied.
    const auto& slot = session->snapshots[s.snap_frame % session->snapshots.size()];
    const double h0 = vfnet::steady_ms();
    const std::uint64_t h = vfnet::watch::snapshot_hash(slot.data(), slot.data() + slot.size(), game.skip);
    const double hash_ms = vfnet::steady_ms() - h0;
    (void)h;
    // Size and part count are read now because s is moved into the Online below; from there on, w
    // is the one to use.
    const std::uint64_t packed = s.data.size();
    const std::uint32_t parts = vfnet::watch::part_count(s, packed);

    Online o;
    o.log_sink = [](const std::string&) {};
    o.lobby_base = "http://127.0.0.1:" + std::to_string(port);
    o.watch_code = code;
    o.watch_key = key;
    o.watch_publish.on = true;
    o.watch_snapper = std::move(s);
    vfnet::watch::Snapper& w = o.watch_snapper;
    // The lobby's bare delay, as the push answers would show it.
    {
        vfnet::http::Client c;
        vfnet::http::Result r;
        const double t0 = vfnet::steady_ms();
        c.request(r, "GET", o.lobby_base + "/v1/watch/count?w=" + code, "", 5000);
        // A single small request gives the round-trip time that the sending starts from.
        w.best_rtt_ms = vfnet::steady_ms() - t0;
        w.best_rtt_at_ms = t0;
    }
    // Parts still in flight are waited for even after the state has changed, so no transfer is
    // left open.
    while (w.state == 2 || w.parts_in_flight > 0) {
        o.now_ms = vfnet::steady_ms();
        o.snapshot_parts_poll();
        if (w.state != 2 && w.parts_in_flight == 0)
            break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        // Gives up 30 seconds past the limit, so a stalled transfer cannot hang the benchmark.
        if (o.now_ms - w.job_start_ms > w.limit_ms + 30000)
            break;
    }
    // Counts from the job's start, not the first part: a job begun at 100 ms whose sending starts
    // at 400 and takes 2000 has used 2300 ms of the limit.
    const bool sent = w.sent == 1 && w.send_ms + (w.send_start_ms - w.job_start_ms) <= w.limit_ms;
    std::printf("state_mib=%zu copy_ms=%.1f hash_ms=%.1f pack_ms=%.1f packed_bytes=%llu parts=%u send_s=%.2f "
                "main_wait_ms_max=%.3f sent=%d\n",
                mib, w.copy_ms, hash_ms, w.pack_ms, static_cast<unsigned long long>(packed), parts,
                w.send_ms / 1000.0, wait_max, sent ? 1 : 0);
    std::fflush(stdout);
    o.reset_room_state();
}

}  // namespace

int main() {
    vfnet::http::use_curl_for_tests(plat::libcurl());
    if (!vfnet::http::load_curl()) {
        std::printf("no libcurl\n");
        return 1;
    }
    {
        qvtest::LobbyProcess lobby;
        if (!lobby.ok()) {
            std::printf("no lobby stand-in\n");
            return 1;
        }
        // The code and key are registered first because the start request below names both.
        qvtest::lobby_call(lobby.port(), "POST", "/_test/watch_code",
                           R"({"code":")" + code + R"(","key":")" + key + R"("})");
        vfnet::watch::StartInfo start;
        start.id = id;
        start.info.game = "vf4 test";
        const vfnet::Bytes b = vfnet::watch::write_start(start);
        qvtest::lobby_call(lobby.port(), "POST", "/v1/watch/start?w=" + code + "&k=" + key,
                           std::string(b.begin(), b.end()));
        for (std::size_t mib : {8, 32, 64})
            one_size(mib, lobby.port());
    }
    // Needs no lobby: it only saves a real board's state, to show how the sizes above compare with
    // it.
    auto board = vf4_test::zzz_board(0x1000);
    vf4net::Adapter adapter(board.get());
    std::vector<unsigned char> state;
    adapter.save_state(state);
    std::printf("board_state_bytes=%zu\n", state.size());
    return 0;
}
