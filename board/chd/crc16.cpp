// CRC-16/CCITT-FALSE (polynomial 0x1021, start 0xFFFF) over map entries and hunks.
#include "board/chd/chd_internal.h"

#include <array>

namespace chd {
namespace {

// Builds at compile time a table with the effect of eight bit steps for each top byte, then runs
// input through it one byte at a time.
constexpr std::array<uint16_t, 256> make_table() {
    std::array<uint16_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i << 8);
        for (int b = 0; b < 8; ++b) c = (c & 0x8000) ? uint16_t(c << 1 ^ 0x1021) : uint16_t(c << 1);
        t[i] = c;
    }
    return t;
}

constexpr auto table = make_table();

}  // namespace

// There is no final XOR, so the result can be passed back in to continue over the next piece.
uint16_t crc16_update(uint16_t c, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) c = uint16_t(c << 8 ^ table[(c >> 8 ^ p[i]) & 0xFF]);
    return c;
}

uint16_t crc16(const uint8_t* p, size_t n) { return crc16_update(0xFFFF, p, n); }

}  // namespace chd
