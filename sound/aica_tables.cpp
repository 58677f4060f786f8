// The sound chip's computed tables, built once per process.
#include "sound/aica_tables.h"

#include <cmath>
#include <mutex>

namespace naomi2::aica {

// Envelope times, pitch depths and level curves are turned here into integer tables, so that
// sample code can look values up without floating-point maths. Times in milliseconds become
// per-sample amounts at 44.1 samples per millisecond.
const float attack_times_ms[64] = {
    -1, -1, 8100, 6900, 6000, 4800, 4000, 3400, 3000, 2400, 2000, 1700, 1500,
    1200, 1000, 860, 760, 600, 500, 430, 380, 300, 250, 220, 190, 150, 130,
    110, 95, 76, 63, 55, 47, 38, 31, 27, 24, 19, 15, 13, 12, 9.4f, 7.9f, 6.8f,
    6.0f, 4.7f, 3.8f, 3.4f, 3.0f, 2.4f, 2.0f, 1.8f, 1.6f, 1.3f, 1.1f, 0.93f,
    0.85f, 0.65f, 0.53f, 0.44f, 0.40f, 0.35f, 0, 0};

const float decay_times_ms[64] = {
    -1, -1, 118200, 101300, 88600, 70900, 59100, 50700, 44300, 35500, 29600,
    25300, 22200, 17700, 14800, 12700, 11100, 8900, 7400, 6300, 5500, 4400,
    3700, 3200, 2800, 2200, 1800, 1600, 1400, 1100, 920, 790, 690, 550, 460,
    390, 340, 270, 230, 200, 170, 140, 110, 98, 85, 68, 57, 49, 43, 34, 28, 25,
    22, 18, 14, 12, 11, 8.5f, 7.1f, 6.1f, 5.4f, 4.3f, 3.6f, 3.1f};

namespace {

// Pitch-LFO depths in cents by PLFOS.
const float lfo_depth_cents[8] = {0.0f, 3.61f, 7.22f, 14.44f, 28.88f, 57.75f, 115.5f, 231.0f};

void build(Tables& t) {
    // Sixteen entries halve the level: level[16] is 16384.
    for (int k = 0; k < 256; ++k)
        t.level[k] = static_cast<int32_t>(32768.0 / std::pow(2.0, k / 16.0));
    for (int r = 0; r < 64; ++r) {
        double ta = attack_times_ms[r];
        if (ta < 0)
            t.attack[r] = 0;
        else if (ta == 0)
            t.attack[r] = 0x10000;
        else
            t.attack[r] = static_cast<int32_t>(
                std::lround(65536.0 / (1.0 - 1.0 / std::pow(640.0, 1.0 / (ta * 44.1)))));
        // The full span of 0x3FFFFFF is divided by the number of samples: 3.1 ms is 136.71
        // samples, or 490885 a step.
        double td = decay_times_ms[r];
        if (td < 0)
            t.decay[r] = 0;
        else if (td == 0)
            t.decay[r] = 0x3FFFFFF;
        else
            t.decay[r] = static_cast<int32_t>(std::lround(67108863.0 / (td * 44.1)));
    }
    for (int d = 0; d < 8; ++d)
        for (int i = 0; i < 256; ++i) {
            // Index 128 is the centre and gives exactly 1024. Index 0 is the full depth downward:
            // -231 cents at depth 7 gives 896.
            float cents = static_cast<float>(i - 128) * lfo_depth_cents[d] / 128.0f;
            float v = 1024.0f * std::pow(2.0f, cents / 1200.0f);
            t.pitch_lfo[d][i] = static_cast<int32_t>(v);
        }
    // Silence is set by hand, since the formula below, a halving every two steps, would still give
    // 181 for 0.
    t.volume[0] = 0;
    for (int v = 1; v < 16; ++v)
        t.volume[v] = static_cast<int32_t>(32768.0 * std::pow(2.0, -(15 - v) / 2.0));
}

}  // namespace

// Threads that arrive during the first call wait in call_once, so none sees a half-filled table.
const Tables& tables() {
    static Tables t;
    static std::once_flag once;
    std::call_once(once, [] { build(t); });
    return t;
}

}  // namespace naomi2::aica
