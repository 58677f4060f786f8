// The voices' output stage: each stepped voice's filter and its three level
// products, added to the sums and MIXS. The voice step leaves the inputs in
// the lanes; this runs them eight (levels) or four (filter) at a time where
// the host has AVX2, one by one elsewhere, with the very same bits.
#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_AICA_X86 1
#endif

#include "sound/aica.h"

namespace naomi2 {

namespace {

bool host_has_avx2() {
#if defined(QV_AICA_X86)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

}  // namespace

void Aica::set_vector_output(bool on) { vector_output_ = on && host_has_avx2(); }

Aica::Voice Aica::voice_record(int n) const {
    Voice v = voices[n];
    v.y1 = lanes_.y1[n];
    v.y2 = lanes_.y2[n];
    v.residual = lanes_.residual[n];
    return v;
}

void Aica::voice_records_loaded() {
    inactive_voices_ = 0;
    for (int n = 0; n < VOICE_COUNT; ++n) {
        if (!voices[n].active) inactive_voices_ |= 1ull << n;
        lanes_.y1[n] = voices[n].y1;
        lanes_.y2[n] = voices[n].y2;
        lanes_.residual[n] = voices[n].residual;
        lanes_.level_key[n] = NO_LEVELS;
        classify_voice(n);
    }
}

void Aica::mix_voices(int32_t sums[4]) {
#if defined(QV_AICA_X86)
    if (vector_output_)
        mix_voices_avx2(sums);
    else
        mix_voices_scalar(sums);
#else
    mix_voices_scalar(sums);
#endif
    if (vector_output_) {
        // The send of a voice not stepped is 0 here: every voice adds,
        // with no search for the stepped ones.
#pragma GCC unroll 64
        for (int n = 0; n < VOICE_COUNT; ++n) dsp.mixs[voices[n].send_slot & 15] += lanes_.send[n];
    } else {
        for (uint64_t m = lanes_.stepped; m; m &= m - 1) {
            const int n = __builtin_ctzll(m);
            dsp.mixs[voices[n].send_slot & 15] += lanes_.send[n];
        }
    }
}

void Aica::mix_voices_scalar(int32_t sums[4]) {
    VoiceLanes& l = lanes_;
    for (uint64_t m = l.stepped; m; m &= m - 1) {
        const int n = __builtin_ctzll(m);
        int32_t s = l.input[n];
        if ((l.filtered >> n) & 1) {
            // The filter's output has the opposite sign of its input, as the chip's does.
            const int64_t r = static_cast<int64_t>(l.residual[n]) & l.residual_mask[n];
            const int64_t a = static_cast<int64_t>(l.y1[n]) * l.c1[n] + static_cast<int64_t>(l.y2[n]) * l.c2[n] -
                              static_cast<int64_t>(s) * l.g[n] - r;
            l.residual[n] = static_cast<int32_t>(-(a & 0x3FFFFFFF));
            s = static_cast<int32_t>(std::clamp<int64_t>(a >> 30, -0x80000, 0x7FFFF));
            l.y2[n] = l.y1[n];
            l.y1[n] = s;
        }
        const int64_t s64 = s;
        const int32_t left = static_cast<int32_t>((s64 * l.level[0][n]) >> 19);
        const int32_t right = static_cast<int32_t>((s64 * l.level[1][n]) >> 19);
        l.send[n] = static_cast<int32_t>((s64 * l.level[2][n]) >> 15);
        sums[0] += left;
        sums[1] += right;
        if ((l.music >> n) & 1) {
            sums[2] += left;
            sums[3] += right;
        }
    }
}

#if defined(QV_AICA_X86)

namespace {

// All ones in the 32-bit lanes whose bit is set in `bits` (lane k, bit k).
[[gnu::target("avx2")]] inline __m128i lane_mask4(uint32_t bits) {
    const __m128i b = _mm_setr_epi32(1, 2, 4, 8);
    return _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int32_t>(bits)), b), b);
}
[[gnu::target("avx2")]] inline __m256i lane_mask8(uint32_t bits) {
    const __m256i b = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int32_t>(bits)), b), b);
}

// y x c in 64-bit lanes, y a sign-extended 32-bit value and |c| < 2^47:
// c taken as a signed high part (bits 16-47) and an unsigned low one.
[[gnu::target("avx2")]] inline __m256i product64(__m256i y, __m256i c) {
    const __m256i high = _mm256_mul_epi32(y, _mm256_srli_epi64(c, 16));
    const __m256i low = _mm256_mul_epi32(y, _mm256_and_si256(c, _mm256_set1_epi64x(0xFFFF)));
    return _mm256_add_epi64(_mm256_slli_epi64(high, 16), low);
}

// floor(s x level / 2^(8 + shift)) in 32-bit lanes for |s| < 2^23 and
// level <= 2^16: s split into s >> 8 and its low byte, so that no product
// leaves 32 bits; the low part's floor carries exactly into the high one.
template <int Shift>
[[gnu::target("avx2")]] inline __m256i level_product(__m256i high, __m256i low, __m256i level) {
    const __m256i part = _mm256_srai_epi32(_mm256_mullo_epi32(low, level), 8);
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(high, level), part), Shift);
}

[[gnu::target("avx2")]] inline int32_t lane_sum(__m256i v) {
    __m128i s = _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

}  // namespace

[[gnu::target("avx2")]] void Aica::mix_voices_avx2(int32_t sums[4]) {
    VoiceLanes& l = lanes_;
    // The filter, four voices a block in 64-bit lanes. The output's bound
    // is applied before the shift (a >> 30 in [lo, hi] exactly when a is in
    // [lo << 30, (hi << 30) | (2^30 - 1)]), so the shift may be a logical
    // one: its low 32 bits are the arithmetic shift's.
    const __m256i low_bits = _mm256_set1_epi64x(0x3FFFFFFF);
    const __m256i top = _mm256_set1_epi64x((int64_t{0x7FFFF} << 30) | 0x3FFFFFFF);
    const __m256i bottom = _mm256_set1_epi64x(-(int64_t{0x80000} << 30));
    const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    for (int k = 0; k < VOICE_COUNT; k += 4) {
        const uint32_t bits = static_cast<uint32_t>(l.filtered >> k) & 15;
        if (!bits) continue;
        const __m128i y1 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.y1 + k));
        const __m128i y2 = _mm_load_si128(reinterpret_cast<const __m128i*>(l.y2 + k));
        const __m128i res = _mm_load_si128(reinterpret_cast<const __m128i*>(l.residual + k));
        const __m128i in = _mm_load_si128(reinterpret_cast<const __m128i*>(l.input + k));
        const __m256i c1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.c1 + k));
        const __m256i c2 = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.c2 + k));
        const __m256i g = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.g + k));
        const __m256i rmask = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.residual_mask + k));
        const __m256i r = _mm256_and_si256(_mm256_cvtepi32_epi64(res), rmask);
        __m256i a = _mm256_add_epi64(product64(_mm256_cvtepi32_epi64(y1), c1), product64(_mm256_cvtepi32_epi64(y2), c2));
        a = _mm256_sub_epi64(a, _mm256_mul_epi32(_mm256_cvtepi32_epi64(in), g));
        a = _mm256_sub_epi64(a, r);
        const __m256i fraction = _mm256_sub_epi64(_mm256_setzero_si256(), _mm256_and_si256(a, low_bits));
        a = _mm256_blendv_epi8(a, top, _mm256_cmpgt_epi64(a, top));
        a = _mm256_blendv_epi8(a, bottom, _mm256_cmpgt_epi64(bottom, a));
        const __m128i y = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_srli_epi64(a, 30), evens));
        const __m128i new_res = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(fraction, evens));
        if (bits == 15) {
            _mm_store_si128(reinterpret_cast<__m128i*>(l.y1 + k), y);
            _mm_store_si128(reinterpret_cast<__m128i*>(l.y2 + k), y1);
            _mm_store_si128(reinterpret_cast<__m128i*>(l.residual + k), new_res);
            _mm_store_si128(reinterpret_cast<__m128i*>(l.input + k), y);
        } else {
            const __m128i on = lane_mask4(bits);
            _mm_store_si128(reinterpret_cast<__m128i*>(l.y1 + k), _mm_blendv_epi8(y1, y, on));
            _mm_store_si128(reinterpret_cast<__m128i*>(l.y2 + k), _mm_blendv_epi8(y2, y1, on));
            _mm_store_si128(reinterpret_cast<__m128i*>(l.residual + k), _mm_blendv_epi8(res, new_res, on));
            _mm_store_si128(reinterpret_cast<__m128i*>(l.input + k), _mm_blendv_epi8(in, y, on));
        }
    }

    // The levels, eight voices a block; lanes of voices not stepped add 0.
    __m256i left = _mm256_setzero_si256(), right = left, music_left = left, music_right = left;
    const __m256i byte = _mm256_set1_epi32(0xFF);
    for (int k = 0; k < VOICE_COUNT; k += 8) {
        const uint32_t bits = static_cast<uint32_t>(l.stepped >> k) & 0xFF;
        if (!bits) {
            _mm256_store_si256(reinterpret_cast<__m256i*>(l.send + k), _mm256_setzero_si256());
            continue;
        }
        const __m256i s = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.input + k));
        const __m256i high = _mm256_srai_epi32(s, 8);
        const __m256i low = _mm256_and_si256(s, byte);
        const __m256i on = lane_mask8(bits);
        const __m256i lv = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.level[0] + k));
        const __m256i rv = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.level[1] + k));
        const __m256i sv = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.level[2] + k));
        const __m256i lo = _mm256_and_si256(level_product<11>(high, low, lv), on);
        const __m256i ro = _mm256_and_si256(level_product<11>(high, low, rv), on);
        _mm256_store_si256(reinterpret_cast<__m256i*>(l.send + k), _mm256_and_si256(level_product<7>(high, low, sv), on));
        left = _mm256_add_epi32(left, lo);
        right = _mm256_add_epi32(right, ro);
        const uint32_t music = static_cast<uint32_t>(l.music >> k) & 0xFF;
        if (music) {
            const __m256i m = lane_mask8(music);
            music_left = _mm256_add_epi32(music_left, _mm256_and_si256(lo, m));
            music_right = _mm256_add_epi32(music_right, _mm256_and_si256(ro, m));
        }
    }
    sums[0] += lane_sum(left);
    sums[1] += lane_sum(right);
    sums[2] += lane_sum(music_left);
    sums[3] += lane_sum(music_right);
}

#endif

}  // namespace naomi2
