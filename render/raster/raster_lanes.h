#pragma once
// Internal to the CPU raster: the pixel steps from the texel on for four
// pixels at once, one colour channel per register (lane k is pixel k).
// Each lane does the operations of the one-pixel steps in raster_simd.h
// in the same order, so the pictures are the same to the bit; a step
// that the one-pixel way does on a channel is done here on that channel's
// register, and what it does to one lane of a pixel (the alpha) is done
// to the alpha register.
#include <emmintrin.h>

#include <cstdint>

#include "render/raster/raster_simd.h"

namespace naomi2::rend {

// All ones in the lanes whose bit is set in `lanes`.
[[gnu::always_inline]] inline __m128i lane_mask(int lanes) {
    const __m128i bits = _mm_set_epi32(8, 4, 2, 1);
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(lanes), bits), bits);
}

// The four channels of four RGBA pixels as byte / 255: the division
// gives the byte table's values (both are the correctly rounded quotient).
[[gnu::always_inline]] inline void unpack_unorm4(__m128i rgba, __m128 out[4]) {
    const __m128i byte = _mm_set1_epi32(255);
    const __m128 scale = _mm_set1_ps(255.0f);
    out[0] = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(rgba, byte)), scale);
    out[1] = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(rgba, 8), byte)), scale);
    out[2] = _mm_div_ps(_mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(rgba, 16), byte)), scale);
    out[3] = _mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(rgba, 24)), scale);
}

// Clamped channels to bytes, c * 255 + 0.5 truncated, as pack_unorm: the
// values are 0 to 255, so shifting them into place is pack_unorm's
// saturating packs.
[[gnu::always_inline]] inline __m128i pack_unorm4(const __m128 c[4]) {
    const __m128 scale = _mm_set1_ps(255.0f), half = _mm_set1_ps(0.5f);
    auto byte = [&](__m128 v) { return _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(v, scale), half)); };
    return _mm_or_si128(_mm_or_si128(byte(c[0]), _mm_slli_epi32(byte(c[1]), 8)),
                        _mm_or_si128(_mm_slli_epi32(byte(c[2]), 16), _mm_slli_epi32(byte(c[3]), 24)));
}

// Each 32-bit weight of `w` (at most 256) in the four 16-bit lanes of its
// pixel's channels: pixels 0 and 1 in `lo`, 2 and 3 in `hi`.
[[gnu::always_inline]] inline void spread_weights(__m128i w, __m128i& lo, __m128i& hi) {
    const __m128i w16 = _mm_packs_epi32(w, w);
    const __m128i pairs = _mm_unpacklo_epi16(w16, w16);
    lo = _mm_unpacklo_epi32(pairs, pairs);
    hi = _mm_unpackhi_epi32(pairs, pairs);
}

// bilinear_sse2 for four pixels: the same sums of the same 16-bit
// products, two pixels to a register.
[[gnu::always_inline]] inline __m128i bilinear4(__m128i t00, __m128i t10, __m128i t01, __m128i t11, __m128i fx,
                                                __m128i fy) {
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(256);
    __m128i ax_lo, ax_hi, bx_lo, bx_hi, ay_lo, ay_hi, by_lo, by_hi;
    spread_weights(_mm_sub_epi32(full, fx), ax_lo, ax_hi);
    spread_weights(fx, bx_lo, bx_hi);
    spread_weights(_mm_sub_epi32(full, fy), ay_lo, ay_hi);
    spread_weights(fy, by_lo, by_hi);
    auto blend = [](__m128i a, __m128i b, __m128i wa, __m128i wb) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, wa), _mm_mullo_epi16(b, wb)), 8);
    };
    const __m128i top_lo = blend(_mm_unpacklo_epi8(t00, zero), _mm_unpacklo_epi8(t10, zero), ax_lo, bx_lo);
    const __m128i top_hi = blend(_mm_unpackhi_epi8(t00, zero), _mm_unpackhi_epi8(t10, zero), ax_hi, bx_hi);
    const __m128i bottom_lo = blend(_mm_unpacklo_epi8(t01, zero), _mm_unpacklo_epi8(t11, zero), ax_lo, bx_lo);
    const __m128i bottom_hi = blend(_mm_unpackhi_epi8(t01, zero), _mm_unpackhi_epi8(t11, zero), ax_hi, bx_hi);
    return _mm_packus_epi16(blend(top_lo, bottom_lo, ay_lo, by_lo), blend(top_hi, bottom_hi, ay_hi, by_hi));
}

// shade for four pixels.
[[gnu::always_inline]] inline void shade4(const RasterPolygon& p, __m128i texels, __m128 colour[4],
                                          const __m128 off[4]) {
    __m128 tc[4];
    unpack_unorm4(texels, tc);
    if (p.ignore_texture_alpha) tc[3] = _mm_set1_ps(1.0f);
    switch (p.shading) {
        case 0:
            for (int k = 0; k < 4; ++k) colour[k] = tc[k];
            break;
        case 1:
            for (int k = 0; k < 3; ++k) colour[k] = _mm_mul_ps(tc[k], colour[k]);
            colour[3] = tc[3];
            break;
        case 2:
            for (int k = 0; k < 3; ++k)
                colour[k] = _mm_add_ps(_mm_mul_ps(tc[3], _mm_sub_ps(tc[k], colour[k])), colour[k]);
            break;
        default:
            for (int k = 0; k < 4; ++k) colour[k] = _mm_mul_ps(tc[k], colour[k]);
            break;
    }
    if (p.offset)
        for (int k = 0; k < 3; ++k) colour[k] = _mm_add_ps(colour[k], off[k]);
}

// blend_factor_sse for one channel k of four pixels.
[[gnu::always_inline]] inline __m128 blend_factor4(uint32_t f, int k, const __m128 src[4], const __m128 dst[4],
                                                   const __m128 other[4]) {
    const __m128 one = _mm_set1_ps(1.0f);
    switch (f) {
        case 0: return _mm_setzero_ps();
        case 1: return one;
        case 2: return other[k];
        case 3: return _mm_sub_ps(one, other[k]);
        case 4: return src[3];
        case 5: return _mm_sub_ps(one, src[3]);
        case 6: return dst[3];
        default: return _mm_sub_ps(one, dst[3]);
    }
}

// write_colour_sse for four pixels over the frame's four `dst_pixels`.
[[gnu::always_inline]] inline __m128i write_colour4(const RasterPolygon& p, const __m128 colour[4],
                                                    __m128i dst_pixels) {
    __m128 src[4];
    for (int k = 0; k < 4; ++k) src[k] = clamp01_sse(colour[k]);
    if (p.replace) return pack_unorm4(src);
    __m128 dst[4], out[4];
    unpack_unorm4(dst_pixels, dst);
    for (int k = 0; k < 4; ++k) {
        const __m128 sf = blend_factor4(p.src_factor, k, src, dst, dst);
        const __m128 df = blend_factor4(p.dst_factor, k, src, dst, src);
        out[k] = clamp01_sse(_mm_add_ps(_mm_mul_ps(src[k], sf), _mm_mul_ps(dst[k], df)));
    }
    return pack_unorm4(out);
}

}  // namespace naomi2::rend
