// The watcher's player on the records a lobby serves, after they were read:
// a start record (which must read), then frames records, snapshot records
// and passing time, each as a kind byte, a 24-bit length and its bytes. The
// frames go into take_frames, the snapshots into take_snapshot, and the pace
// plays the known frames with their hash checks on a small game. After each
// step the viewer keeps its ranges; a snapshot refused before it was loaded
// leaves the viewer and its game as they were.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/watch/pace.h"
#include "net/watch/record.h"
#include "net/watch/snapshot.h"
#include "net/watch/viewer.h"
#include "tests/support/net_fake_game.h"

namespace {

using namespace vfnet::watch;

void check(bool ok) {
    if (!ok)
        std::abort();
}

struct Input {
    const std::uint8_t* p;
    std::size_t left;
    bool next(std::uint8_t& kind, const std::uint8_t*& bytes, std::size_t& n) {
        if (left < 4)
            return false;
        kind = p[0];
        n = std::min<std::size_t>(left - 4, p[1] | p[2] << 8 | p[3] << 16);
        bytes = p + 4;
        p += 4 + n;
        left -= 4 + n;
        return true;
    }
};

void invariants(const Viewer& v) {
    check(v.state >= Viewer::fresh && v.state <= Viewer::failed);
    check(v.inputs.size() % 2 == 0);
    check(v.known() <= max_frame);
    check(v.done <= v.known());
    check(v.hashes.size() <= max_frame + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    std::uint8_t kind;
    const std::uint8_t* bytes;
    std::size_t n;
    StartInfo start;
    if (!in.next(kind, bytes, n) || !read_start(bytes, n, start))
        return 0;
    qv::net::FakeGame game;
    game.version = 1;  // snapshots of its 4 KiB state
    Viewer v;
    v.game = &game;
    double now = 1000;
    Pace pace([&now] { return now; });
    // As the online service loads a start.
    v.match_id = start.id;
    v.info = start.info;
    v.boot = start.boot;
    if (!game.begin(v.boot))
        return 0;
    v.started = true;
    v.state = Viewer::start_loaded;
    invariants(v);
    for (int step = 0; step < 256 && in.next(kind, bytes, n); ++step) {
        switch (kind % 3) {
        case 0: {
            FrameBatch b;
            if (read_frames(bytes, n, b))
                take_frames(v, b, now);
            break;
        }
        case 1: {
            Snapshot s;
            const auto range = game.state_size_range();
            if (!read_snapshot(bytes, n, range.first, range.second, s))
                break;
            const std::uint32_t done = v.done;
            const std::size_t known = v.known();
            const auto hashes = v.hashes;
            const bool checking = v.checking;
            const std::int32_t state = v.state;
            const std::vector<unsigned char> mem = game.mem;
            if (!take_snapshot(v, s) && v.state != Viewer::out_of_step) {
                check(v.done == done && v.known() == known && v.hashes == hashes && v.checking == checking &&
                      v.state == state && game.mem == mem);
            }
            break;
        }
        default:
            // Time passes and the pace runs a few fields.
            now += 17.384 * (n ? bytes[0] : 1);
            for (int i = 0; i < 1 + (kind >> 4); ++i)
                pace.step(v, now);
            break;
        }
        invariants(v);
    }
    return 0;
}
