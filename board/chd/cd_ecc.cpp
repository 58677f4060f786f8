// ECMA-130 P and Q parity over GF(2^8) with x^8+x^4+x^3+x^2+1. P: 86 vectors of
// 24 bytes, Q: 52 diagonal vectors of 43 bytes, both over the bytes from 12 on.
#include "board/chd/cd_ecc.h"

#include <array>
#include <cstring>

namespace chd {
namespace {

constexpr uint8_t sync[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                              0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr int p_offset = 0x81C;
constexpr int q_offset = 0x8C8;

constexpr uint8_t mul2(uint8_t a) { return uint8_t(a << 1 ^ ((a & 0x80) ? 0x1D : 0)); }

constexpr uint8_t gf_mul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) {
        if (b & 1) r ^= a;
        a = mul2(a);
        b >>= 1;
    }
    return r;
}

constexpr uint8_t gf_inv(uint8_t a) {
    for (int x = 1; x < 256; ++x)
        if (gf_mul(a, uint8_t(x)) == 1) return uint8_t(x);
    return 0;
}

struct Tables {
    std::array<uint8_t, 256> times2{};
    // x such that x * (alpha + 1) = v, for every v.
    std::array<uint8_t, 256> div3{};
};

constexpr Tables make_tables() {
    Tables t;
    uint8_t inv3 = gf_inv(3);
    for (int v = 0; v < 256; ++v) {
        t.times2[v] = mul2(uint8_t(v));
        t.div3[v] = gf_mul(uint8_t(v), inv3);
    }
    return t;
}

constexpr Tables tables = make_tables();

// Parity pair of one vector of `count` bytes at `base`, every `step` bytes,
// wrapping at `wrap` (0: no wrap).
void parity(const uint8_t* base, int start, int step, int count, int wrap, uint8_t& p0,
            uint8_t& p1) {
    uint8_t a = 0, b = 0;
    int pos = start;
    for (int k = 0; k < count; ++k) {
        uint8_t t = base[pos];
        a ^= t;
        b ^= t;
        a = tables.times2[a];
        pos += step;
        if (wrap && pos >= wrap) pos -= wrap;
    }
    p0 = tables.div3[uint8_t(tables.times2[a] ^ b)];
    p1 = uint8_t(p0 ^ b);
}

}  // namespace

void cd_regenerate_sector(uint8_t* sector) {
    std::memcpy(sector, sync, sizeof sync);
    uint8_t* base = sector + 12;
    for (int j = 0; j < 86; ++j) {
        uint8_t p0, p1;
        parity(base, j, 86, 24, 0, p0, p1);
        sector[p_offset + j] = p0;
        sector[p_offset + 86 + j] = p1;
    }
    for (int j = 0; j < 52; ++j) {
        uint8_t q0, q1;
        parity(base, (j / 2) * 86 + (j & 1), 88, 43, 52 * 43, q0, q1);
        sector[q_offset + j] = q0;
        sector[q_offset + 52 + j] = q1;
    }
}

bool cd_sector_has_ecc(const uint8_t* sector) {
    if (std::memcmp(sector, sync, sizeof sync) != 0) return false;
    uint8_t copy[cd_sector_bytes];
    std::memcpy(copy, sector, sizeof copy);
    cd_regenerate_sector(copy);
    return std::memcmp(copy, sector, sizeof copy) == 0;
}

}  // namespace chd
