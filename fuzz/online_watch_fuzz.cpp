// Watching a match by its code on a lobby's answers: the seen answers, the
// start and frames records, the watch WebSocket's messages, the live
// stream, the snapshot question and its download, each served by the
// in-process lobby to the request the program sends, in the order the
// input gives, with frames of the game (a small fake) between them. After
// every frame the watch keeps its ranges: a known mode, a viewer within the
// record limits, counts within the lobby's bounds, and texts within theirs.
// Each event: a kind byte, a status pick, a seed for the pieces, a count of
// frames to run after it, and its bytes (16-bit length first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/online_fuzz_kit.h"
#include "net/watch/record.h"
#include "online/online_text.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/online_parts.h"

namespace {

using namespace online_fuzz;
using vfnet::watch::Viewer;

const long statuses[] = {200, 200, 200, 200, 404, 429, 503, 500, 403, 410, 0, 101, 200, 200, 304, 200};

// A socket's messages: a type byte (bit 0: binary), a 16-bit length and the bytes.
std::string socket_frames(const std::string& block) {
    Input in{reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    std::string out;
    while (in.left > 0) {
        const std::uint32_t type = in.take(1);
        const std::string m = in.block();
        out += fuzz_lobby::server_frame(type & 1 ? 0x82 : 0x81, m);
    }
    return out;
}

void invariants(const Online& o) {
    check(o.mode == 0 || o.mode == 4);
    check(watch_of(o).snap_state >= 0 && watch_of(o).snap_state <= 4);
    check(o.watching.watchers >= 0 && o.watching.watchers <= 10000000);
    check(o.watch_code.size() <= 6);
    for (char c : o.watch_code)
        check(room_code_letters.find(c) != std::string_view::npos);
    for (const auto& m : o.messages)
        check(tr::render(m.line, 0).size() <= 4096);
    if (const Viewer* v = o.viewer.get()) {
        check(v->state >= Viewer::fresh && v->state <= Viewer::failed);
        check(v->inputs.size() % 2 == 0 && v->known() <= vfnet::watch::max_frame);
        check(v->done <= v->known());
        check(v->boot.size() <= vfnet::watch::max_boot);
        check(v->poll_ms >= 500 && v->poll_ms <= 10000);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    install();
    Input in{data, size};
    {
        qv::net::FakeGame game;
        game.version = 1;  // snapshots of its 4 KiB state
        Online o;
        quiet(o, &game);
        tr::line why;
        check(o.watch_code_start(o.settings, "ABCDEF", why));
        double now = 1000;
        for (int event = 0; event < 48 && in.left > 0 && o.mode == 4; ++event) {
            const std::uint32_t kind = in.take(1);
            const long status = statuses[in.take(1) % 16];
            const std::uint32_t seed = in.take(1);
            const std::uint32_t frames = in.take(1) % 32;
            const std::string block = in.block();
            switch (kind % 8) {
            case 0:
                fuzz_lobby::serve("/v1/watch/seen", status, block, seed);
                break;
            case 1:
                fuzz_lobby::serve("/v1/watch/start", status, block, seed);
                break;
            case 2:
                fuzz_lobby::serve("/v1/watch/frames", status, block, seed);
                break;
            case 3: {
                // Taken (the usual opening) or refused with the status.
                std::string header(fuzz_lobby::open_header);
                if (status != 200)
                    header = "HTTP/1.1 " + std::to_string(status) + " No\r\n\r\n";
                fuzz_lobby::serve_socket("/v1/watch/ws", header, socket_frames(block), seed);
                break;
            }
            case 4:
                fuzz_lobby::serve("/v1/watch/live", status, block, seed);
                break;
            case 5:
                fuzz_lobby::serve("/v1/watch/snap", status, block, seed);
                break;
            case 6:
                fuzz_lobby::serve("&f=", status, block, seed);
                break;
            default:
                now += 17.384 * double(seed);
                break;
            }
            for (std::uint32_t f = 0; f <= frames && o.mode == 4; ++f) {
                o.tick(now);
                settle();
                o.step(0);
                invariants(o);
                now += 17.384;
            }
        }
        finish(o);
        invariants(o);
    }
    settle();
    return 0;
}
