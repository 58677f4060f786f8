// The watcher's live stream on a lobby's bytes: records each after its u32
// length. Once as the program reads it (a streaming GET answered by the
// in-process lobby, its pieces cut where the first byte says), and once
// handed to append in pieces with the main thread's takes between them, as
// the second byte says. Both must give the records a plain reading of the
// bytes gives, up to where the limits end the stream, and never hold more
// waiting than the limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "base/byte_order.h"
#include "fuzz/fake_lobby.h"
#include "net/watch/live_stream.h"

namespace {

using vfnet::Bytes;
using vfnet::watch::LiveStream;

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The records in order, and whether the stream's limits end it. With takes
// (a take after every record) only the length limit applies.
struct Plain {
    std::vector<Bytes> records;
    bool cut_off = false;
};

Plain plain(const std::uint8_t* p, std::size_t n, bool taken_each) {
    Plain out;
    std::uint64_t waiting = 0;
    for (std::size_t at = 0; n - at >= 4;) {
        const std::uint32_t length = naomi2::load_le32(p + at);
        if (length > LiveStream::max_chunk) {
            out.cut_off = true;
            return out;
        }
        if (n - at - 4 < length)
            break;
        if (length > 0) {
            if (!taken_each &&
                (out.records.size() >= LiveStream::max_chunks || waiting + length > LiveStream::max_waiting_bytes)) {
                out.cut_off = true;
                return out;
            }
            out.records.emplace_back(p + at + 4, p + at + 4 + length);
            waiting += length;
        }
        at += 4 + std::size_t(length);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_lobby::install();
    if (size < 2)
        return 0;
    const std::uint32_t seed = data[0];
    std::uint32_t take_seed = data[1];
    const std::uint8_t* bytes = data + 2;
    const std::size_t n = size - 2;

    // As the program reads it: no take until the transfer is over.
    {
        fuzz_lobby::clear();
        fuzz_lobby::serve("/v1/watch/live", 200, std::string(reinterpret_cast<const char*>(bytes), n), seed);
        auto stream = std::make_shared<LiveStream>();
        vfnet::watch::run_live_stream(stream, "https://lobby.test/v1/watch/live?w=ABCDEF&m=1&from=0&s=2");
        check(stream->ended.load());
        const Plain want = plain(bytes, n, false);
        // A stream cut off by its limits fails its transfer, which keeps the status.
        check(stream->status.load() == 200);
        check(stream->waiting_bytes() <= LiveStream::max_waiting_bytes);
        std::vector<Bytes> got;
        stream->take(got);
        check(got == want.records);
        check(stream->waiting_bytes() == 0);
    }

    // Pieces with takes between them.
    {
        LiveStream s;
        std::vector<Bytes> got;
        bool going = true;
        for (std::size_t at = 0; at < n && going;) {
            take_seed = take_seed * 1103515245u + 12345u;
            const std::size_t piece = std::min(n - at, std::size_t(1 + (take_seed >> 16) % 97));
            going = s.append(reinterpret_cast<const char*>(bytes + at), piece);
            at += piece;
            check(s.waiting_bytes() <= LiveStream::max_waiting_bytes);
            if (take_seed & 0x80000000u)
                s.take(got);
        }
        s.take(got);
        // Taken often enough, the count and byte limits never end it; the
        // records are a start of the plain reading's.
        const Plain want = plain(bytes, n, true);
        check(got.size() <= want.records.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            check(got[i] == want.records[i]);
        if (going)
            check(got.size() == want.records.size());
        if (want.cut_off)
            check(!going);
    }
    return 0;
}
