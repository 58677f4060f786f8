#pragma once
// Internal to the sound chip: the DSP run's forms of the ring-buffer float
// conversions. They give exactly what dsp::float_decode and
// dsp::float_encode give (checked over every input by a test); decoding
// takes the bits above the mantissa and the shift from a 32-entry table.
#include <algorithm>
#include <array>
#include <cstdint>

namespace naomi2::dsp {

struct FloatDecodeEntry {
    uint32_t high;   // bits 31-30 of the pre-shift word
    uint32_t shift;  // right shift after the 8 of the sign extension
};

// By bits 15-11 (sign, exponent): the sign in bits 31 and 30, bit 30
// flipped (the hidden bit) below exponent 12.
inline constexpr std::array<FloatDecodeEntry, 32> float_decode_table = [] {
    std::array<FloatDecodeEntry, 32> t{};
    for (uint32_t i = 0; i < 32; ++i) {
        const uint32_t sign = i >> 4, e = i & 15;
        t[i] = {(sign << 31) | ((sign ^ (e < 12 ? 1u : 0u)) << 30), std::min(e, 11u)};
    }
    return t;
}();

inline int32_t float_decode_fast(uint32_t f) {
    const FloatDecodeEntry& d = float_decode_table[(f >> 11) & 31];
    return (static_cast<int32_t>(((f & 0x7FF) << 19) | d.high) >> 8) >> d.shift;
}

// A zero difference word has the same leading-zero count as 1: no branch.
inline uint32_t float_encode_fast(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    const uint32_t c = ((u ^ (u << 1)) & 0xFFFFFF) | 1;
    const uint32_t k = std::min(12u, static_cast<uint32_t>(__builtin_clz(c)) - 8u);
    const uint32_t m = ((u << std::min(k, 11u)) >> 11) & 0x7FF;
    return (((u >> 23) & 1) << 15) | (k << 11) | m;
}

}  // namespace naomi2::dsp
