// Packing a render to a texture into the game's 16-bit pixel formats, the
// debug checksum and the environment switches.
#include <cstdlib>
#include <cstring>

#include "render/rtt/rtt.h"

namespace naomi2::rend {

// Turns rendered RGBA pixels into 16-bit ones and offers a checksum and environment switches for
// debugging. rtt_pack_rows walks the target and calls rtt_pack for each pixel; the low three bits
// of ctrl choose the layout, and the result is stored low byte first. Channels are cut to their
// top bits, not rounded: in mode 1, red 0xFF, green 0x80 and blue 0x10 give 0xFC02.
uint16_t rtt_pack(uint32_t rgba, uint32_t ctrl) {
    const uint32_t r = rgba & 0xFF, g = (rgba >> 8) & 0xFF, b = (rgba >> 16) & 0xFF, a = rgba >> 24;
    switch (ctrl & 7) {
    case 1:  // RGB 565
        return uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    case 2:  // ARGB 4444
        return uint16_t((a & 0xF0) << 8 | (r & 0xF0) << 4 | (g & 0xF0) | b >> 4);
    case 3:  // ARGB 1555, alpha by the threshold
        // The threshold is ctrl bits 16-23; at 0 every pixel gets the alpha bit.
        return uint16_t((a >= ((ctrl >> 16) & 0xFF) ? 0x8000u : 0u) | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    default:  // KRGB 0555; the 24- and 32-bit modes too, at 2 bytes a pixel
        return uint16_t((ctrl & 0x8000) | (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    }
}

void rtt_pack_rows(const uint32_t* target, int32_t width, int32_t height, uint32_t ctrl, uint32_t stride,
                   std::vector<uint8_t>& image) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * stride + 2 * size_t(x);
            // The image is not resized here: the first pixel whose two bytes do not fit ends the
            // whole packing, not just its row.
            if (at + 2 > image.size()) return;
            const uint16_t v = rtt_pack(target[size_t(y) * size_t(width) + size_t(x)], ctrl);
            image[at] = uint8_t(v);
            image[at + 1] = uint8_t(v >> 8);
        }
}

uint64_t rtt_checksum(const uint8_t* bytes, size_t size) {
    constexpr uint64_t kPrime = 0x100000001B3ull;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w = 0;
        for (int k = 7; k >= 0; --k) w = w << 8 | bytes[i + size_t(k)];
        h = (h ^ w) * kPrime;
        // The multiply carries changes only upwards, so this folds high bits back down.
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * kPrime;
    return h;
}

bool rtt_log_on() {
    static const bool on = std::getenv("VF4_RTTLOG") != nullptr;
    return on;
}

bool rtt_debug_on() {
    static const bool on = std::getenv("VF4_RTTDBG") != nullptr;
    return on;
}

bool rtt_wait_on() {
    // Needs a nonzero number: "0" or plain text leaves it off, whereas the switches above only ask
    // that the variable exists.
    static const bool on = [] {
        const char* v = std::getenv("VF4_RTT_WAIT");
        return v != nullptr && std::atoi(v) != 0;
    }();
    return on;
}

}  // namespace naomi2::rend
