// Publishing a match for watchers on a lobby's answers: the feed
// WebSocket's messages, the HTTPS start and push answers, the snapshot
// parts' statuses and the watcher count, each served by the in-process
// lobby to the request the program sends, in the order the input gives. The
// publication starts with a start record, frames and hashes kept and a made
// snapshot waiting to be sent in parts; every event may keep more frames.
// After every poll the publication, the snapshot's sending and the counts
// keep their ranges, and an answer the reader takes keeps the lobby's
// bounds. Each event: a kind byte, a status pick, a seed for the pieces, a
// count of polls, and its bytes (16-bit length first).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/online_fuzz_kit.h"
#include "net/watch/publish.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/online_parts.h"

namespace {

using namespace online_fuzz;

const long statuses[] = {200, 200, 200, 200, 404, 429, 500, 503, 403, 0, 413, 200, 200, 401, 502, 200};

// The feed's text messages: each a 16-bit length and its bytes.
std::string socket_frames(const std::string& block) {
    Input in{reinterpret_cast<const std::uint8_t*>(block.data()), block.size()};
    std::string out;
    while (in.left > 0)
        out += fuzz_lobby::server_frame(0x81, in.block());
    return out;
}

// The reader's bounds on any text.
void read_answer(const std::string& text) {
    const vfnet::watch::PushAnswer a = vfnet::watch::read_push_answer(text);
    check(a.has >= -1 && a.has <= 1000000000);
    check(a.watchers >= 0 && a.watchers <= 10000000);
    const double every = vfnet::watch::every_from(a);
    check(every >= 200 && every <= 30000);
}

void keep_frames(Online& o, std::uint32_t frames) {
    vfnet::watch::Publication& p = o.watch_publish;
    for (std::uint32_t i = 0; i < frames && p.kept() < 20000; ++i) {
        const std::uint32_t f = p.kept();
        p.inputs.push_back(std::uint16_t(f * 7));
        p.inputs.push_back(std::uint16_t(f * 13));
        if (f % 60 == 0)
            p.hashes[f] = 0x9E3779B97F4A7C15ull * (f + 1);
    }
}

void invariants(const Online& o) {
    const vfnet::watch::Publication& p = o.watch_publish;
    check(p.in_flight >= 0 && p.in_flight <= 2);
    check(p.acked_frames <= p.kept());
    check(p.watchers >= 0 && p.watchers <= 10000000);
    check(!p.on || (p.every_ms >= 0 && p.every_ms <= 30000));
    check(o.watch_count >= -1 && o.watch_count <= 10000000);
    const vfnet::watch::Snapper& s = o.watch_snapper;
    check(s.state >= 0 && s.state <= 2);
    check(s.parts_in_flight >= 0 && s.parts_in_flight <= s.parallel);
    check(s.failures <= 4);
    if (s.state == 2)
        check(s.parts_acked <= (s.data.size() + s.part_size - 1) / s.part_size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    install();
    Input in{data, size};
    {
        qv::net::FakeGame game;
        Online o;
        quiet(o, &game);
        const std::uint32_t head = in.take(1);
        double now = 1000;
        o.now_ms = now;
        o.mode = 3;
        o.is_host = !(head & 1);
        o.watch_code = "ABCDEF";
        o.watch_key = std::string(32, 'b');
        watch_of(o).watch_feed_off = head & 2;
        o.stats_shown_ms = now;
        vfnet::watch::Publication& p = o.watch_publish;
        p.on = true;
        p.start.id = 0x5511223344556677ull;
        p.start.info.game = o.local.game;
        p.start.info.terms = o.local.version;
        p.start.info.content = "0123456789abcdef";
        p.start.info.build = o.local.version;
        p.start.info.p1 = "FUZZ";
        p.start.info.p2 = "OTHER";
        p.start.boot.assign(64, 1);
        p.last_ok_ms = now;
        keep_frames(o, 120);
        // A made snapshot, sent in parts.
        vfnet::watch::Snapper& s = o.watch_snapper;
        s.state = 2;
        s.snap_frame = s.frame = 60;
        s.snap_id = p.start.id;
        s.data.assign(std::size_t(1 + head % 5) * 32768 - 100, 7);
        s.raw_size = 4096;
        s.packed_size = s.data.size();
        s.best_rtt_ms = 100;
        s.send_start_ms = now;
        for (int event = 0; event < 48 && in.left > 0; ++event) {
            const std::uint32_t kind = in.take(1);
            const long status = statuses[in.take(1) % 16];
            const std::uint32_t seed = in.take(1);
            const std::uint32_t polls = in.take(1) % 32;
            const std::string block = in.block();
            switch (kind % 6) {
            case 0: {
                std::string header(fuzz_lobby::open_header);
                if (status != 200)
                    header = "HTTP/1.1 " + std::to_string(status) + " No\r\n\r\n";
                fuzz_lobby::serve_socket("/v1/watch/feed", header, socket_frames(block), seed);
                break;
            }
            case 1:
                fuzz_lobby::serve("/v1/watch/start", status, block, seed);
                break;
            case 2:
                fuzz_lobby::serve("/v1/watch/push", status, block, seed);
                break;
            case 3:
                fuzz_lobby::serve("/v1/watch/snap", status, block, seed);
                break;
            case 4:
                fuzz_lobby::serve("/v1/watch/count", status, block, seed);
                break;
            default:
                keep_frames(o, seed);
                break;
            }
            read_answer(block);
            for (std::uint32_t i = 0; i <= polls; ++i) {
                o.now_ms = now;
                o.push_poll();
                settle();
                invariants(o);
                now += kind & 0x80 ? 1000 : 17.384;
            }
        }
        finish(o);
        invariants(o);
    }
    settle();
    return 0;
}
