/*
 * Stores row-major test texels in a 16 MiB memory image, in twiddled order or in rows of a given
 * pitch. The twiddled writers turn width and height into bit counts with log2u and ask
 * twiddle_index where each texel goes. Texel addresses wrap at 16 MiB, byte by byte. Tcw::word and
 * tsp_size pack the matching control bits.
 */
#include "tests/support/texture_builder.h"

#include <cstring>

namespace qvtest {

// For x = 5, y = 2 in an 8 x 4 level (a = 3, c = 2), the interleaved low bits give 2 + 4 and x's
// bit 2 goes to bit 4, so the index is 22.
uint32_t twiddle_index(uint32_t x, uint32_t y, uint32_t a, uint32_t c) {
    const uint32_t m = a < c ? a : c;
    uint32_t index = 0, at = 0;
    for (uint32_t i = 0; i < m; ++i) {
        index |= ((y >> i) & 1) << at++;
        index |= ((x >> i) & 1) << at++;
    }
    const uint32_t rest = a > c ? x : y;
    for (uint32_t i = m; i < (a > c ? a : c); ++i) index |= ((rest >> i) & 1) << at++;
    return index;
}

// Rounds up when v is not a power of two: 8 gives 3, 9 gives 4.
static uint32_t log2u(uint32_t v) {
    uint32_t n = 0;
    while ((1u << n) < v) ++n;
    return n;
}

void TextureMemory::put16(uint32_t address, uint16_t v) {
    put8(address, static_cast<uint8_t>(v));
    put8(address + 1, static_cast<uint8_t>(v >> 8));
}

void TextureMemory::put32_reg(uint32_t offset, uint32_t v) { std::memcpy(&regs[offset], &v, 4); }

void TextureMemory::twiddled16(uint32_t address, uint32_t w, uint32_t h,
                               const std::vector<uint16_t>& texels) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            put16(address + 2 * twiddle_index(x, y, log2u(w), log2u(h)), texels[y * w + x]);
}

void TextureMemory::scan16(uint32_t address, uint32_t w, uint32_t h, uint32_t pitch,
                           const std::vector<uint16_t>& texels) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) put16(address + 2 * (y * pitch + x), texels[y * w + x]);
}

void TextureMemory::twiddled8(uint32_t address, uint32_t w, uint32_t h,
                              const std::vector<uint8_t>& index) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            put8(address + twiddle_index(x, y, log2u(w), log2u(h)), index[y * w + x]);
}

void TextureMemory::twiddled4(uint32_t address, uint32_t nibble_base, uint32_t w, uint32_t h,
                              const std::vector<uint8_t>& index) {
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Even nibbles are the low half of a byte, odd ones the high half: nibble 5 is the
            // high half of byte 2.
            const uint32_t n = nibble_base + twiddle_index(x, y, log2u(w), log2u(h));
            uint8_t& b = vram[(address + n / 2) & 0xFFFFFF];
            if (n & 1)
                b = static_cast<uint8_t>((b & 0x0F) | (index[y * w + x] << 4));
            else
                b = static_cast<uint8_t>((b & 0xF0) | (index[y * w + x] & 15));
        }
}

// Fields are not masked, and bank overlaps two flags: bank 16 sets the same bit 25 as stride.
uint32_t Tcw::word() const {
    return (address / 8) | (bank << 21) | (stride ? 1u << 25 : 0) | (scan ? 1u << 26 : 0) |
           (format << 27) | (vq ? 1u << 30 : 0) | (mip ? 1u << 31 : 0);
}

// Both sides must be at least 8, or the subtraction wraps. 64 x 32 gives 3 << 3 | 2 = 26.
uint32_t tsp_size(uint32_t width, uint32_t height) {
    return (log2u(width) - 3) << 3 | (log2u(height) - 3);
}

}  // namespace qvtest
