// The sample event: the ARM's slice, the timers, the voices, the DSP and the
// output stage with the music/effects split.
#include <algorithm>
#include <bit>
#include <cstring>

#include "base/byte_order.h"
#include "sound/aica.h"
#include "sound/aica_tables.h"

namespace naomi2 {

namespace {

// One call of sample_event advances the chip by one stereo sample and returns its length in
// cycles. The ARM and timers run first, then generate_sample lets the voices fill the direct sums
// and MIXS, runs the DSP on the result and adds the effect returns. Master volume and clamping
// follow, and the pair goes to sample_output, left before right.
constexpr uint32_t EFREG = 0x4580;
constexpr uint32_t EXTS = 0x45C0;
constexpr uint32_t EFFECT_LEVELS = 0x2000;
constexpr uint32_t MASTER = 0x2800;

// A little-endian register word at an even offset, read as a host word.
uint16_t word_at(const uint8_t* p) { return load_le16(p); }

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

}  // namespace

static_assert(std::endian::native == std::endian::little, "register words are read as host words");

int Aica::sample_event() {
    if (profile_clock) {
        const uint64_t t0 = profile_clock();
        if (arm.running) arm.run_slice();
        profile.arm += profile_clock() - t0;
    } else if (arm.running) {
        arm.run_slice();
    }
    run_timers();
    generate_sample();
    update_arm_interrupt();
    update_sh4_line();
    return SAMPLE_CYCLES;
}

void Aica::generate_sample() {
    const aica::Tables& t = *tables_;
    // mix_voices adds to MIXS, so without this the sends of earlier samples would pile up.
    for (int32_t& m : dsp.mixs) m = 0;
    int32_t sums[4] = {0, 0, 0, 0};  // direct left, right; music left, right
    const uint64_t t0 = profile_clock ? profile_clock() : 0;
    run_voices(sums);
    const uint64_t t1 = profile_clock ? profile_clock() : 0;
    int32_t sum_left = sums[0], sum_right = sums[1];
    const int32_t music_sum_left = sums[2], music_sum_right = sums[3];

    for (uint32_t i = 0; i < 8; ++i) regs[EXTS + i] = 0;
    dsp_run();
    if (profile_clock) {
        profile.voices += t1 - t0;
        profile.dsp += profile_clock() - t1;
    }

    // Effect returns, each with its own level and pan.
    for (uint32_t i = 0; i < 16; ++i) {
        const uint32_t lv = word_at(regs + EFFECT_LEVELS + 4 * i);
        const uint32_t sdl = (lv >> 8) & 0xF;
        if (sdl == 0) continue;
        const int32_t e = static_cast<int16_t>(word_at(regs + EFREG + 4 * i));
        const int32_t v = (e * t.volume[sdl]) >> 15;
        // The pan's low four bits weaken one side only: 0 leaves both equal, 2 halves it
        // (volume[13] is 16384) and 15 silences it. Bit 4 says which side keeps the full v.
        const int32_t w = (v * t.volume[~lv & 0xF]) >> 15;
        if (lv & 0x10) {
            sum_left += v;
            sum_right += w;
        } else {
            sum_left += w;
            sum_right += v;
        }
    }

    const uint32_t master = reg16(MASTER);
    const bool mono = master & 0x8000;
    const int dac_shift = (master & 0x100) ? 2 : 0;
    const int64_t vol = t.volume[master & 0xF];
    // Mono gives both sides the average of the two sums. The 64-bit product leaves room for sums
    // well past 16 bits.
    auto scale = [&](int32_t a, int32_t b, bool left) -> int64_t {
        const int64_t x = mono ? (static_cast<int64_t>(a) + b) >> 1 : (left ? a : b);
        return ((vol * x) >> 15) >> dac_shift;
    };
    if (music_threshold != 0) {
        // The music share takes the same scaling as the full mix, so that split can subtract one
        // from the other.
        music_left = static_cast<int32_t>(scale(music_sum_left, music_sum_right, true));
        music_right = static_cast<int32_t>(scale(music_sum_left, music_sum_right, false));
    }
    const int16_t left = clamp16(scale(sum_left, sum_right, true));
    const int16_t right = clamp16(scale(sum_left, sum_right, false));
    last_left = left;
    last_right = right;
    sample_count += 1;

    if (!sample_output) return;
    const int32_t music_gain = music_volume.load(std::memory_order_relaxed);
    const int32_t effects_gain = effects_volume.load(std::memory_order_relaxed);
    // A gain of 256 is unity, so with both there the split would change nothing.
    if (music_threshold == 0 || (music_gain == 256 && effects_gain == 256)) {
        sample_output->push_back(left);
        sample_output->push_back(right);
        return;
    }
    // Effects are what remains after the music is taken out. With out 1000, music 600, effects
    // gain 128 and music gain 256, the result is 200 + 600 = 800.
    auto split = [&](int32_t out, int32_t music) {
        return clamp16((static_cast<int64_t>(out - music) * effects_gain + static_cast<int64_t>(music) * music_gain) >> 8);
    };
    sample_output->push_back(split(left, music_left));
    sample_output->push_back(split(right, music_right));
}

}  // namespace naomi2
