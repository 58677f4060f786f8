#pragma once
// Internal to the sound chip: the effect DSP's number formats and the
// arithmetic one step shares between the compiled step list and any
// literal execution of the program.
#include <algorithm>
#include <cstdint>

namespace naomi2::dsp {

// Register image offsets of the program and its results.
inline constexpr uint32_t COEF = 0x3000;
inline constexpr uint32_t MADRS = 0x3200;
inline constexpr uint32_t MPRO = 0x3400;
inline constexpr uint32_t EFREG = 0x4580;
inline constexpr uint32_t EXTS = 0x45C0;

// 16-bit ring-buffer float to a 24-bit signed value.
inline int32_t float_decode(uint32_t f) {
    const uint32_t sign = (f >> 15) & 1;
    const uint32_t e = (f >> 11) & 0xF;
    uint32_t x = ((f & 0x7FF) << 19) | (sign << 30) | (sign << 31);
    if (e < 12) x ^= 0x40000000u;  // the hidden bit
    return (static_cast<int32_t>(x) >> 8) >> std::min(e, 11u);
}

// 24-bit signed value to a 16-bit ring-buffer float.
inline uint32_t float_encode(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint32_t c = (u ^ (u << 1)) & 0xFFFFFF;
    const uint32_t k = c == 0 ? 12u : std::min(12u, static_cast<uint32_t>(__builtin_clz(c)) - 8u);
    const uint32_t m = ((u << std::min(k, 11u)) >> 11) & 0x7FF;
    return (((u >> 23) & 1) << 15) | (k << 11) | m;
}

// SHIFTED from the previous step's ACC: SHIFT 1 and 2 double it, SHIFT 0
// and 1 saturate to 24 bits.
inline int32_t shifted_of(int32_t acc, uint32_t shift) {
    int32_t s = (shift == 1 || shift == 2) ? static_cast<int32_t>(static_cast<uint32_t>(acc) << 1) : acc;
    if (shift < 2) s = std::clamp(s, -0x800000, 0x7FFFFF);
    return s;
}

// ACC = B + (X x Y) >> 12, taken as 32 bits.
inline int32_t mac(int32_t b, int32_t x, int32_t y) {
    return static_cast<int32_t>(static_cast<uint32_t>(b) +
                                static_cast<uint32_t>((static_cast<int64_t>(x) * y) >> 12));
}

inline int32_t negate(int32_t v) { return static_cast<int32_t>(0u - static_cast<uint32_t>(v)); }

}  // namespace naomi2::dsp
