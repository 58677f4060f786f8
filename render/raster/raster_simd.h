#pragma once
// Internal to the CPU raster: the pixel steps on SSE2 (which every x86-64
// has), the four colour channels in the four lanes. Each lane does the
// scalar steps' operations in the same order, so the pictures are the
// same to the bit; the scalar steps in raster_pixel.h stay as the
// reference the tests hold these to.
#include <emmintrin.h>

#include <array>
#include <cstdint>

#include "render/raster/raster_context.h"

namespace naomi2::rend {

// Byte / 255 for every byte, the same value a division gives.
inline constexpr std::array<float, 256> kByteToFloat = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
    return t;
}();

// RGBA bytes as floats byte / 255, from the table (four loads are
// quicker than a division on the pixel's critical path).
[[gnu::always_inline]] inline __m128 unpack_unorm(uint32_t rgba) {
    return _mm_set_ps(kByteToFloat[rgba >> 24], kByteToFloat[rgba >> 16 & 255], kByteToFloat[rgba >> 8 & 255],
                      kByteToFloat[rgba & 255]);
}

// The bilinear blend of four texels with 8-bit weights fx across, fy down,
// each channel in a 16-bit lane as the scalar blend does.
[[gnu::always_inline]] inline uint32_t bilinear_sse2(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11,
                                                     uint32_t fx, uint32_t fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t00)),
                                                             _mm_cvtsi32_si128(static_cast<int>(t10))),
                                          zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(t01)),
                                                                _mm_cvtsi32_si128(static_cast<int>(t11))),
                                             zero);
    // Weights (256 - f) for the first texel's four lanes, f for the second's.
    const __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fx)),
                                          _mm_set1_epi16(static_cast<short>(fx)));
    const __m128i wy = _mm_unpacklo_epi64(_mm_set1_epi16(static_cast<short>(256 - fy)),
                                          _mm_set1_epi16(static_cast<short>(fy)));
    // Products reach at most 65280 in sum, so 16-bit lanes never carry.
    const __m128i pt = _mm_mullo_epi16(top, wx), pb = _mm_mullo_epi16(bottom, wx);
    const __m128i rt = _mm_srli_epi16(_mm_add_epi16(pt, _mm_srli_si128(pt, 8)), 8);
    const __m128i rb = _mm_srli_epi16(_mm_add_epi16(pb, _mm_srli_si128(pb, 8)), 8);
    const __m128i pv = _mm_mullo_epi16(_mm_unpacklo_epi64(rt, rb), wy);
    const __m128i out = _mm_srli_epi16(_mm_add_epi16(pv, _mm_srli_si128(pv, 8)), 8);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
}

// c > 0 ? c : 0, then r < 1 ? r : 1 (a NaN gives 0), as clamp01.
[[gnu::always_inline]] inline __m128 clamp01_sse(__m128 c) {
    return _mm_min_ps(_mm_max_ps(c, _mm_setzero_ps()), _mm_set1_ps(1.0f));
}

// Lanes 0-2 of a with lane 3 of b.
[[gnu::always_inline]] inline __m128 rgb_with_alpha(__m128 a, __m128 b) {
    const __m128 alpha = _mm_castsi128_ps(_mm_set_epi32(-1, 0, 0, 0));
    return _mm_or_ps(_mm_andnot_ps(alpha, a), _mm_and_ps(alpha, b));
}

[[gnu::always_inline]] inline __m128 splat(__m128 v, int lane) {
    switch (lane) {
        case 0: return _mm_shuffle_ps(v, v, 0x00);
        case 1: return _mm_shuffle_ps(v, v, 0x55);
        case 2: return _mm_shuffle_ps(v, v, 0xAA);
        default: return _mm_shuffle_ps(v, v, 0xFF);
    }
}

// As blend_factor: `other` is Dst for the source factor, Src for the
// destination factor.
[[gnu::always_inline]] inline __m128 blend_factor_sse(uint32_t f, __m128 src, __m128 dst, __m128 other) {
    const __m128 one = _mm_set1_ps(1.0f);
    switch (f) {
        case 0: return _mm_setzero_ps();
        case 1: return one;
        case 2: return other;
        case 3: return _mm_sub_ps(one, other);
        case 4: return splat(src, 3);
        case 5: return _mm_sub_ps(one, splat(src, 3));
        case 6: return splat(dst, 3);
        default: return _mm_sub_ps(one, splat(dst, 3));
    }
}

// Clamped floats to bytes, c * 255 + 0.5 truncated, as to_byte.
[[gnu::always_inline]] inline uint32_t pack_unorm(__m128 c) {
    const __m128i i = _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(c, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)));
    const __m128i w = _mm_packs_epi32(i, i);
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(w, w)));
}

// As write_colour.
[[gnu::always_inline]] inline uint32_t write_colour_sse(const RasterPolygon& p, __m128 colour, uint32_t dst_pixel) {
    const __m128 src = clamp01_sse(colour);
    if (p.replace) return pack_unorm(src);
    const __m128 dst = unpack_unorm(dst_pixel);
    const __m128 sf = blend_factor_sse(p.src_factor, src, dst, dst);
    const __m128 df = blend_factor_sse(p.dst_factor, src, dst, src);
    return pack_unorm(clamp01_sse(_mm_add_ps(_mm_mul_ps(src, sf), _mm_mul_ps(dst, df))));
}

}  // namespace naomi2::rend
