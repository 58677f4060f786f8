#pragma once
// The sound chip's process-wide tables: the computed ones are built once
// (thread-safe) by the first board and shared; the constant ones are data.
#include <cstdint>

namespace naomi2::aica {

struct Tables {
    int32_t level[256];           // 32768 / 2^(k / 16)
    int32_t attack[64];           // attack step divisors by effective rate
    int32_t decay[64];            // decay increments by effective rate
    int32_t pitch_lfo[8][256];    // pitch multipliers, 1024 = 1.0
    int32_t volume[16];           // 4-bit output levels, 0x8000 = 1.0
};

// Builds the tables on first use; later calls return the same object.
const Tables& tables();

// Attenuation of a 4-bit level, in 0.375 dB steps.
inline constexpr int32_t att16[16] = {255, 112, 104, 96, 88, 80, 72, 64,
                                      56, 48, 40, 32, 24, 16, 8, 0};

inline constexpr int32_t q_table[32] = {
    2048, 1536, 1024, 512, 0, -256, -512, -768, -1024, -1280, -1536,
    -1792, -2048, -2176, -2304, -2432, -2560, -2688, -2816, -2944, -3072, -3136,
    -3200, -3264, -3328, -3392, -3456, -3520, -3584, -3648, -3712, -3776};

inline constexpr int32_t adpcm_mult[8] = {1, 3, 5, 7, 9, 11, 13, 15};
inline constexpr int32_t adpcm_scale[8] = {230, 230, 230, 230, 307, 409, 512, 614};

// Envelope times in milliseconds by rate; -1 = never moves, 0 = at once.
extern const float attack_times_ms[64];
extern const float decay_times_ms[64];

// LFO waveforms by phase: saw, square, triangle, noise.
inline uint32_t lfo_wave(uint32_t wave, uint32_t phase) {
    switch (wave & 3) {
    case 0: return phase;
    case 1: return phase >= 128 ? 255 : 0;
    case 2: return phase < 128 ? 2 * phase : 2 * (255 - phase);
    default: return (phase * 109 + 57) & 0xFF;
    }
}

}  // namespace naomi2::aica
