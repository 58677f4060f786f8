#pragma once
// Internal to the CPU raster: the per-pixel steps that the triangle loop
// strings together (texture sampling, LOD, fog factor, blending).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/raster/raster_context.h"
#include "render/raster/raster_lanes.h"
#include "render/raster/raster_simd.h"

namespace naomi2::rend {

// Kept inside +-2^30 first (a NaN becomes -2^30, which every address mode
// turns into texel 0, as it does 0), written as a max and a min so that
// it compiles without branches.
inline int32_t floor_to_int(float v) {
    float c = v > -1073741824.0f ? v : -1073741824.0f;
    c = c < 1073741824.0f ? c : 1073741824.0f;
    const int32_t i = static_cast<int32_t>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);
}

inline int32_t texel_address(int32_t c, int32_t size, bool clamp, bool flip) {
    if (clamp) return std::clamp(c, 0, size - 1);
    if (flip) {
        c &= 2 * size - 1;
        return c < size ? c : 2 * size - 1 - c;
    }
    return c & (size - 1);
}

// log2 of 2^e (1 + m) as e + m (1.34 - 0.34 m).
inline float approx_log2(float s) {
    uint32_t bits;
    std::memcpy(&bits, &s, 4);
    const int e = static_cast<int>((bits >> 23) & 0xFF) - 127;
    const float m = static_cast<float>(bits & 0x7FFFFF) * (1.0f / 8388608.0f);
    return static_cast<float>(e) + m * (1.34f - 0.34f * m);
}

// Table fog factor of a pixel at depth z. q is 1 to 256, normal: its
// exponent and mantissa bits give frexp's e and m exactly.
inline float fog_factor(const RasterContext& c, float z) {
    float q = c.fog_density * z;
    if (!(q >= 1.0f)) q = 1.0f;
    if (q > 255.9999f) q = 255.9999f;
    uint32_t bits;
    std::memcpy(&bits, &q, 4);
    const int e = static_cast<int>(bits >> 23) - 126;
    const uint32_t m_bits = (bits & 0x7FFFFFu) | 126u << 23;  // in [0.5, 1)
    float m;
    std::memcpy(&m, &m_bits, 4);
    const float p = 32.0f * m - 16.0f;
    const int ip = static_cast<int>(p);
    const int index = std::clamp(ip + 16 * e - 16, 0, 127);
    const float frac = p - static_cast<float>(ip);
    return (1.0f - frac) * c.fog_table[index][0] + frac * c.fog_table[index][1];
}

// A decoded texture's levels as the one- and four-pixel ways read them,
// copied per triangle so that they stay in registers and L1 beside the
// set-up (the eight-lane steps read the decoded texture's own tables).
// Only the first `levels` entries are set, and read.
struct TextureLevels {
    const uint32_t* texels[kMaxTextureLevels];
    int32_t width[kMaxTextureLevels], height[kMaxTextureLevels];

    void set_up(const DecodedTexture& t, uint32_t levels) {
        for (uint32_t i = 0; i < levels; ++i) {
            texels[i] = t.texels.data() + t.level_offset[i];
            width[i] = static_cast<int32_t>(t.level_width[i]);
            height[i] = static_cast<int32_t>(t.level_height[i]);
        }
    }
};

// One texel of a level as RGBA bytes, point or bilinear.
[[gnu::always_inline]] inline uint32_t sample_texture(const RasterPolygon& p, const TextureLevels& t, uint32_t level,
                                                      float u, float v) {
    const int32_t w = t.width[level];
    const int32_t h = t.height[level];
    const uint32_t* texels = t.texels[level];
    if (!p.filtered) {
        const int32_t x = texel_address(floor_to_int(u * w), w, p.clamp_u, p.flip_u);
        const int32_t y = texel_address(floor_to_int(v * h), h, p.clamp_v, p.flip_v);
        return texels[y * w + x];
    }
    const float fu = u * static_cast<float>(w) - 0.5f, fv = v * static_cast<float>(h) - 0.5f;
    const int32_t x0 = floor_to_int(fu), y0 = floor_to_int(fv);
    // The fraction, exact for any float inside the int range (NaN gives 0).
    const float gu = std::fabs(fu) < 1073741824.0f ? fu - static_cast<float>(x0) : 0.0f;
    const float gv = std::fabs(fv) < 1073741824.0f ? fv - static_cast<float>(y0) : 0.0f;
    const uint32_t fx = static_cast<uint32_t>(gu * 256.0f), fy = static_cast<uint32_t>(gv * 256.0f);
    const int32_t xa = texel_address(x0, w, p.clamp_u, p.flip_u);
    const int32_t xb = texel_address(x0 + 1, w, p.clamp_u, p.flip_u);
    const int32_t ya = texel_address(y0, h, p.clamp_v, p.flip_v) * w;
    const int32_t yb = texel_address(y0 + 1, h, p.clamp_v, p.flip_v) * w;
    return bilinear_sse2(texels[ya + xa], texels[ya + xb], texels[yb + xa], texels[yb + xb], fx, fy);
}

// Lanes of b where mask is set, else of a.
[[gnu::always_inline]] inline __m128i select_epi32(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a));
}

// floor_to_int in each lane.
[[gnu::always_inline]] inline __m128i floor_to_int4(__m128 v) {
    const __m128 low = _mm_set1_ps(-1073741824.0f), high = _mm_set1_ps(1073741824.0f);
    __m128 c = _mm_or_ps(_mm_and_ps(_mm_cmpgt_ps(v, low), v), _mm_andnot_ps(_mm_cmpgt_ps(v, low), low));
    const __m128 below = _mm_cmplt_ps(c, high);
    c = _mm_or_ps(_mm_and_ps(below, c), _mm_andnot_ps(below, high));
    const __m128i i = _mm_cvttps_epi32(c);
    return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(c, _mm_cvtepi32_ps(i))));
}

// texel_address in each lane, the sizes per lane.
[[gnu::always_inline]] inline __m128i texel_address4(__m128i c, __m128i size, bool clamp, bool flip) {
    const __m128i one = _mm_set1_epi32(1);
    if (clamp) {
        const __m128i top = _mm_sub_epi32(size, one);
        c = _mm_andnot_si128(_mm_cmplt_epi32(c, _mm_setzero_si128()), c);
        return select_epi32(_mm_cmpgt_epi32(c, top), c, top);
    }
    if (flip) {
        const __m128i twice = _mm_sub_epi32(_mm_add_epi32(size, size), one);
        c = _mm_and_si128(c, twice);
        return select_epi32(_mm_cmplt_epi32(c, size), _mm_sub_epi32(twice, c), c);
    }
    return _mm_and_si128(c, _mm_sub_epi32(size, one));
}

// sample_texture for four pixels, the coordinates in the lanes, each lane
// doing its steps. Every lane is fetched: the address modes keep any
// coordinate, even of a lane outside the span, inside its level.
[[gnu::always_inline]] inline __m128i sample_texture4(const RasterPolygon& p, const TextureLevels& t,
                                                      const int32_t level[4], __m128 u, __m128 v) {
    int32_t wl[4], hl[4];
    const uint32_t* base[4];
    for (int k = 0; k < 4; ++k) {
        wl[k] = t.width[level[k]];
        hl[k] = t.height[level[k]];
        base[k] = t.texels[level[k]];
    }
    const __m128i w = _mm_set_epi32(wl[3], wl[2], wl[1], wl[0]);
    const __m128i h = _mm_set_epi32(hl[3], hl[2], hl[1], hl[0]);
    const __m128 wf = _mm_cvtepi32_ps(w), hf = _mm_cvtepi32_ps(h);
    alignas(16) int32_t xa[4], xb[4], ya[4], yb[4];
    auto fetch = [&](const int32_t* x, const int32_t* y) {
        return _mm_set_epi32(static_cast<int32_t>(base[3][y[3] * wl[3] + x[3]]),
                             static_cast<int32_t>(base[2][y[2] * wl[2] + x[2]]),
                             static_cast<int32_t>(base[1][y[1] * wl[1] + x[1]]),
                             static_cast<int32_t>(base[0][y[0] * wl[0] + x[0]]));
    };
    if (!p.filtered) {
        _mm_store_si128(reinterpret_cast<__m128i*>(xa),
                        texel_address4(floor_to_int4(_mm_mul_ps(u, wf)), w, p.clamp_u, p.flip_u));
        _mm_store_si128(reinterpret_cast<__m128i*>(ya),
                        texel_address4(floor_to_int4(_mm_mul_ps(v, hf)), h, p.clamp_v, p.flip_v));
        return fetch(xa, ya);
    }
    const __m128 half = _mm_set1_ps(0.5f), limit = _mm_set1_ps(1073741824.0f), scale = _mm_set1_ps(256.0f);
    const __m128 fu = _mm_sub_ps(_mm_mul_ps(u, wf), half), fv = _mm_sub_ps(_mm_mul_ps(v, hf), half);
    const __m128i x0 = floor_to_int4(fu), y0 = floor_to_int4(fv);
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 gu = _mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, fu), limit), _mm_sub_ps(fu, _mm_cvtepi32_ps(x0)));
    const __m128 gv = _mm_and_ps(_mm_cmplt_ps(_mm_andnot_ps(sign, fv), limit), _mm_sub_ps(fv, _mm_cvtepi32_ps(y0)));
    const __m128i fx = _mm_cvttps_epi32(_mm_mul_ps(gu, scale)), fy = _mm_cvttps_epi32(_mm_mul_ps(gv, scale));
    const __m128i one = _mm_set1_epi32(1);
    _mm_store_si128(reinterpret_cast<__m128i*>(xa), texel_address4(x0, w, p.clamp_u, p.flip_u));
    _mm_store_si128(reinterpret_cast<__m128i*>(xb), texel_address4(_mm_add_epi32(x0, one), w, p.clamp_u, p.flip_u));
    _mm_store_si128(reinterpret_cast<__m128i*>(ya), texel_address4(y0, h, p.clamp_v, p.flip_v));
    _mm_store_si128(reinterpret_cast<__m128i*>(yb), texel_address4(_mm_add_epi32(y0, one), h, p.clamp_v, p.flip_v));
    return bilinear4(fetch(xa, ya), fetch(xb, ya), fetch(xa, yb), fetch(xb, yb), fx, fy);
}

// The reference for bilinear_sse2: all four channels at once, each in a
// 16-bit lane: a channel times a weight of at most 256 never passes 65280,
// so lanes never carry.
inline uint32_t bilinear_scalar(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy) {
    auto lanes = [](uint32_t t) { return (t | uint64_t{t} << 24) & 0x00FF00FF00FF00FFull; };
    const uint64_t l00 = lanes(t00), l10 = lanes(t10), l01 = lanes(t01), l11 = lanes(t11);
    constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
    const uint64_t top = ((l00 * (256 - fx) + l10 * fx) >> 8) & kLow;
    const uint64_t bottom = ((l01 * (256 - fx) + l11 * fx) >> 8) & kLow;
    const uint64_t out = ((top * (256 - fy) + bottom * fy) >> 8) & kLow;
    return static_cast<uint32_t>(out | out >> 24);
}

// A blend factor for all four channels: `other` is the colour it is
// applied against's partner (Dst for the source factor, Src for the
// destination factor).
inline void blend_factor(uint32_t f, const float* src, const float* dst, const float* other, float* out) {
    float v;
    switch (f) {
        case 0: v = 0.0f; break;
        case 1: v = 1.0f; break;
        case 2:
            for (int i = 0; i < 4; ++i) out[i] = other[i];
            return;
        case 3:
            for (int i = 0; i < 4; ++i) out[i] = 1.0f - other[i];
            return;
        case 4: v = src[3]; break;
        case 5: v = 1.0f - src[3]; break;
        case 6: v = dst[3]; break;
        default: v = 1.0f - dst[3]; break;
    }
    for (int i = 0; i < 4; ++i) out[i] = v;
}

inline uint32_t to_byte(float c) { return static_cast<uint32_t>(c * 255.0f + 0.5f); }
// NaN gives 0. Written as a max then a min so that it compiles without
// branches: colours vary from pixel to pixel.
inline float clamp01(float c) {
    const float r = c > 0.0f ? c : 0.0f;
    return r < 1.0f ? r : 1.0f;
}

// The write step: replace, or blend with the frame buffer pixel (the
// reference for write_colour_sse).
[[gnu::always_inline]] inline uint32_t write_colour(const RasterPolygon& p, const float* colour, uint32_t dst_pixel) {
    float src[4];
    for (int i = 0; i < 4; ++i) src[i] = clamp01(colour[i]);
    if (p.replace) return to_byte(src[0]) | to_byte(src[1]) << 8 | to_byte(src[2]) << 16 | to_byte(src[3]) << 24;
    float dst[4];
    for (int i = 0; i < 4; ++i) dst[i] = kByteToFloat[dst_pixel >> (8 * i) & 255];
    float sf[4], df[4];
    blend_factor(p.src_factor, src, dst, dst, sf);
    blend_factor(p.dst_factor, src, dst, src, df);
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) out |= to_byte(clamp01(src[i] * sf[i] + dst[i] * df[i])) << (8 * i);
    return out;
}

}  // namespace naomi2::rend
