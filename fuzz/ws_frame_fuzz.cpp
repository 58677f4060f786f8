// Server bytes through FrameParser twice: whole, and in the splits the input
// names. Both runs must agree on every message, ping and end, and no message
// may pass the largest size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/http/frame_parser.h"

namespace {

struct Run {
    std::vector<std::pair<std::string, bool>> messages;
    std::vector<std::string> pings;
    std::string error;
};

Run parse(const std::string& bytes, const std::vector<std::size_t>& cuts, std::uint64_t largest) {
    Run r;
    vfnet::http::FrameParser p;
    p.largest_message = largest;
    std::string buffer;
    vfnet::http::MessageHandler on_message = [&](std::string&& t, bool b) {
        if (t.size() > largest)
            std::abort();
        r.messages.emplace_back(std::move(t), b);
    };
    vfnet::http::PingHandler on_ping = [&](std::string_view t) { r.pings.emplace_back(t); };
    std::size_t at = 0;
    for (std::size_t cut : cuts) {
        buffer.append(bytes, at, cut - at);
        at = cut;
        if (p.parse(buffer, on_message, on_ping)) {
            r.error = p.error;
            return r;
        }
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // The first byte picks a small largest size so that the length checks
    // are reached; the second seeds the split points.
    std::uint64_t largest = 1 + std::uint64_t(data[0]) * 37;
    unsigned seed = data[1];
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < bytes.size();) {
        seed = seed * 1103515245u + 12345u;
        at = std::min(bytes.size(), at + 1 + (seed >> 16) % 9);
        cuts.push_back(at);
    }
    Run whole = parse(bytes, {bytes.size()}, largest);
    Run split = parse(bytes, cuts, largest);
    if (whole.messages != split.messages || whole.pings != split.pings || whole.error != split.error)
        std::abort();
    return 0;
}
