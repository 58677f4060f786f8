// Random Maple frames into the port-A controller and the card readers: every
// count in a frame or JVS packet must stay inside the frame and the device.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/maple/maple.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static naomi2::Maple maple;
    static bool ready = false;
    if (!ready) {
        maple.reset(nullptr);
        ready = true;
    }
    // First byte picks the port, the next four are the header; the rest is
    // the frame's data (at most 255 words, as a descriptor can say).
    if (size < 5) return 0;
    int port = data[0] % 3;
    uint32_t header = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                      uint32_t(data[4]) << 24;
    std::vector<uint8_t> frame(data + 5, data + size);
    if (frame.size() > 1020) frame.resize(1020);
    uint32_t words = uint32_t(frame.size() / 4);
    frame.resize(words * 4);
    maple.inputs[0] = header;
    maple.inputs[1] = ~header;
    maple.reply.clear();
    maple.frame_data = frame.data();
    maple.frame_length = words * 4;
    if (port == 0)
        maple.port_a_command(header, words);
    else
        maple.card_command(port - 1, header, words);
    maple.frame_data = nullptr;
    maple.frame_length = 0;
    for (uint32_t used : maple.channel_used)
        if (used > naomi2::Maple::kChannelBytes) __builtin_trap();
    return 0;
}
