// build/bench/rooms2: state_apply_us, the best time of room2_take_state on
// a 5.5 KB state with 99 members in line, its parse included;
// poll_idle_us, the best time of a room2_poll frame with the room's socket
// open and nothing due; allocs_per_idle_poll, that frame's allocations;
// seated_frame_us, the same frame seated in a running match (the seat and
// match steps included, nothing arriving), and allocs_per_seated_frame.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/json/json.h"
#include "bench/best_time.h"
#include "online/online.h"
#include "tests/support/lobby_process.h"
#include "tests/support/net_fake_game.h"

namespace {

// Times the online room code and counts its allocations through a replaced global operator new.
// One Online object is fed prepared state texts; a second enters a room on a local lobby process,
// is ticked until the connection settles, and is then polled idle. The same object is afterwards
// put into a seated match by hand and polled again, so the seated part depends on the idle part
// having run. Allocation figures are differences of one process-wide counter, so other threads'
// allocations in that span count too. A figure that is not reached stays -1 and is still printed.
std::atomic<long> allocations{0};

// Only `seq` differs between two texts. Every third player, from 0 on, is not ready, and the
// longest entry is 50 characters, so it fits in `m`.
std::string full_state(int seq) {
    std::string line;
    for (int i = 0; i < 99; ++i) {
        char m[64];
        std::snprintf(m, sizeof m, "%s{\"name\":\"PLAYER %02d\",\"country\":\"FR\",\"ready\":%s}", i ? "," : "", i,
                      i % 3 ? "true" : "false");
        line += m;
    }
    return "{\"seq\":" + std::to_string(seq) +
           ",\"room\":{\"name\":\"THE DOJO\",\"listed\":true,\"ready_ms\":15000,\"rules\":{\"side\":true,\"change\":"
           "false,\"dural\":false,\"custom\":false,\"stage\":true,\"max\":0,\"ranking\":2}},\"table\":{\"a\":{\"name\":"
           "\"AKIRA FAN\",\"country\":\"JP\",\"ready\":true},\"b\":{\"name\":\"LAU\",\"country\":\"CN\"},\"phase\":"
           "\"PLAYING\",\"hc\":true,\"streak\":4,\"holder\":\"a\",\"n\":12,\"last\":{\"n\":11,\"result\":\"a\","
           "\"winner\":\"a\"},\"match\":{\"n\":12,\"streak\":4,\"holder\":\"AKIRA FAN\"}},\"line\":[" +
           line +
           "],\"watchers\":3,\"watch\":\"GHJKMN\",\"you\":{\"pos\":40,\"watcher\":false,\"side\":\"\",\"ready\":true},"
           "\"ready\":{\"you\":false,\"pos\":1,\"deadline_ms\":12000}}";
}

}  // namespace

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Array new ends up here too, since its default version calls this one. Relaxed order is enough
// because the counter guards no other data. A size of 0 asks for 1 byte: malloc(0) may return
// null, which would be taken for a failure and throw.
void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main() {
    // Taking a state.
    Online o;
    o.log_sink = [](const std::string&) {};
    o.room2 = std::make_unique<Online::Room2>();
    o.room2->code = "ABCDEF";
    o.room2->mid = "0123456789abcdef";
    o.room2->mkey = std::string(32, 'a');
    o.room2->enter_state = 2;
    const std::string sample = full_state(0);
    // Built before the clock starts, so that only parsing and applying are timed.
    std::vector<std::string> texts;
    for (int i = 1; i <= 300; ++i)
        texts.push_back(full_state(i));  // each with a newer seq
    std::size_t next = 0;
    // Each call uses up one text with no bounds check, so the run count and the number of texts
    // must change together.
    const double apply = best_us(300, [&] {
        json::value v;
        json::parse(texts[next++], v);
        o.room2_take_state(v, o.now_ms);
    });

    // An idle frame with the socket open.
    qvtest::LobbyProcess lobby;
    double idle = -1;
    double allocs = -1;
    double seated = -1;
    double seated_allocs = -1;
    // Declared outside the block of `p` because the session keeps a pointer to it: `p` is
    // destroyed first.
    qv::net::FakeGame game;
    if (lobby.ok()) {
        Online p;
        p.log_sink = [](const std::string&) {};
        p.local.game = "vf4tuned";
        p.settings.lobby = lobby.base();
        p.stun_name.clear();
        tr::line why;
        double now = 1000000;
        if (p.room2_enter(p.settings, {}, true, why)) {
            // Each pass moves the handed-in clock by 20 but sleeps only about 1 ms, which gives
            // the lobby and the socket real time to answer. It gives up after 5000 passes.
            for (int i = 0; i < 5000; ++i) {
                p.tick(now += 20);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (p.room2 && p.room2->socket && p.room2->socket->state() == vfnet::http::Socket::open &&
                    p.room2->has_state && p.room2_requests.empty() && p.room2->last_heard_at > 0)
                    break;
            }
            if (p.room2 && p.room2->socket) {
                p.tick(now += 1);
                p.tick(now);
                idle = best_us(2000, [&] { p.room2_poll(); });
                // Read after the timed runs, so buffers they grew are not counted. The result is a
                // mean: 4 stray allocations in 1000 polls print as 0.00.
                const long before = allocations.load();
                for (int i = 0; i < 1000; ++i)
                    p.room2_poll();
                allocs = double(allocations.load() - before) / 1000.0;

                // Seated in match 3, its session running and its result not due.
                Online::Room2& r = *p.room2;
                r.line_pos = 0;
                r.has_seat = true;
                r.has_seat_a = r.has_seat_b = true;
                r.seat_token = r.session_token = "00000000000000a1";
                r.seat_side = "a";
                r.phase = "PLAYING";
                r.match_n = 3;
                r.table.seat_match_n = 3;
                r.table.started_sent = true;
                r.table.started_n = 3;
                r.seated = true;
                // Ownership moves out of the room, and the session below gets only a raw pointer,
                // so `room_link` must outlive it.
                p.room_link = std::move(r.link);
                p.is_host = true;
                p.session = std::make_unique<vfnet::Session>(p.room_link.get(), &game,
                                                             vfnet::PeerIdentity{"g", "v", 1, "ANN", ""},
                                                             vfnet::Session::Config{}, true, std::vector<std::uint8_t>{});
                p.session->state = 1;
                p.mode = 3;
                p.both_joined = true;
                p.live_rounds.last_sides = 3;
                p.match_armed = true;
                // One untimed poll takes the work that follows the sudden change of state.
                p.room2_poll();
                seated = best_us(2000, [&] { p.room2_poll(); });
                const long seated_before = allocations.load();
                for (int i = 0; i < 1000; ++i)
                    p.room2_poll();
                seated_allocs = double(allocations.load() - seated_before) / 1000.0;
                // If the polls lost the room or the seat, they timed some other path, so both
                // figures are dropped.
                if (!p.room2 || !p.room2->seated)
                    seated = seated_allocs = -1;
                p.stop(true, 0);
            }
            p.room2_leave();
        }
    }
    std::printf("state_bytes %zu\n", sample.size());
    std::printf("state_apply_us %.1f\n", apply);
    std::printf("poll_idle_us %.2f\n", idle);
    std::printf("allocs_per_idle_poll %.2f\n", allocs);
    std::printf("seated_frame_us %.2f (goal 20)\n", seated);
    std::printf("allocs_per_seated_frame %.2f (goal 0)\n", seated_allocs);
    // The goals are only printed, and the exit code is 0 even when no lobby ran.
    return 0;
}
