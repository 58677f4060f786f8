// Sound chip voices against a plain model written from the voice rules:
// random voices of every format (loops, loop start beyond the end, ADPCM
// loop state, noise), envelopes with key rate scaling, the filter and its
// envelope, both LFOs, levels and pan, registers rewritten while a voice
// plays, a random effect program fed by the voices' sends (run literally
// in the model), effect returns, the music/effects split, MONO, DAC18B. The
// model keeps its own tables, computed from their definitions, and each
// output sample, each MIXS send, each voice's state and its monitor words
// (0x2810, 0x2814) must agree. Also random register traffic to the timers
// and both interrupt controllers (enable, pending, reset, levels,
// acknowledge) against a model of them, random SH-4 traffic through the
// register window against its storage rules, every ring-buffer float
// decoded (and random values encoded) through a program, and the DMA's
// edges at the ends of memory and window.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/sound/aica_harness.h"

namespace {

using aica_test::Chip;
using naomi2::Aica;

// Lookup tables shared by all voices. The level index is an attenuation in sixteenths of a
// halving, with 32768 as unity gain: index 0 gives 32768, index 16 gives 16384 and index 255 gives
// 0.
struct Tables {
    int32_t level[256];
    int32_t attack[64];
    int32_t decay[64];
    int32_t plfo[8][256];
};

// Attack times in milliseconds by effective rate. A negative entry stands for a rate that does not
// move, a zero entry for an attack that ends in one sample.
const float kAttackMs[64] = {
    -1, -1, 8100, 6900, 6000, 4800, 4000, 3400, 3000, 2400, 2000, 1700, 1500, 1200, 1000, 860,
    760, 600, 500, 430, 380, 300, 250, 220, 190, 150, 130, 110, 95, 76, 63, 55,
    47, 38, 31, 27, 24, 19, 15, 13, 12, 9.4f, 7.9f, 6.8f, 6.0f, 4.7f, 3.8f, 3.4f,
    3.0f, 2.4f, 2.0f, 1.8f, 1.6f, 1.3f, 1.1f, 0.93f, 0.85f, 0.65f, 0.53f, 0.44f, 0.40f, 0.35f, 0, 0};
// Times for the level to cross the whole range 0 to 0x3FFFFFF, by effective rate; the filter
// envelope takes its rates from here too.
const float kDecayMs[64] = {
    -1, -1, 118200, 101300, 88600, 70900, 59100, 50700, 44300, 35500, 29600, 25300, 22200, 17700, 14800, 12700,
    11100, 8900, 7400, 6300, 5500, 4400, 3700, 3200, 2800, 2200, 1800, 1600, 1400, 1100, 920, 790,
    690, 550, 460, 390, 340, 270, 230, 200, 170, 140, 110, 98, 85, 68, 57, 49,
    43, 34, 28, 25, 22, 18, 14, 12, 11, 8.5f, 7.1f, 6.1f, 5.4f, 4.3f, 3.6f, 3.1f};
const float kDepthCents[8] = {0, 3.61f, 7.22f, 14.44f, 28.88f, 57.75f, 115.5f, 231.0f};
// Linear gains with 0x8000 as unity; two steps up double the gain. Used for the effect returns and
// the master volume, while the voices' own levels go through kAtt16.
const int32_t kVolume[16] = {0,      0x100,  0x16A,  0x200,  0x2D4,  0x400,  0x5A8,  0x800,
                             0xB50,  0x1000, 0x16A0, 0x2000, 0x2D41, 0x4000, 0x5A82, 0x8000};
// Attenuation in level-table steps for a 4-bit level: 15 cuts nothing, 14 cuts 8 steps (half of a
// halving), and 0 gives 255, where the table's gain is 0.
const int32_t kAtt16[16] = {255, 112, 104, 96, 88, 80, 72, 64, 56, 48, 40, 32, 24, 16, 8, 0};
const int32_t kQ[32] = {2048,  1536,  1024,  512,   0,     -256,  -512,  -768,  -1024, -1280, -1536,
                        -1792, -2048, -2176, -2304, -2432, -2560, -2688, -2816, -2944, -3072, -3136,
                        -3200, -3264, -3328, -3392, -3456, -3520, -3584, -3648, -3712, -3776};
const int32_t kMult[8] = {1, 3, 5, 7, 9, 11, 13, 15};
const int32_t kScale[8] = {230, 230, 230, 230, 307, 409, 512, 614};

// Built at the first call and constant from then on.
const Tables& tables() {
    static const Tables t = [] {
        Tables x{};
        for (int k = 0; k < 256; ++k) x.level[k] = int32_t(32768.0 / std::pow(2.0, k / 16.0));
        for (int r = 0; r < 64; ++r) {
            const double a = kAttackMs[r], d = kDecayMs[r];
            // An attack starts at 640 << 16 and is over below 1 << 16. The divisor makes the level
            // shrink by that factor of 640 in the given time, at 44.1 samples a millisecond. With
            // 0x10000 the amount taken off is the whole level, so one sample is enough.
            x.attack[r] = a < 0 ? 0 : a == 0 ? 0x10000 : int32_t(std::llround(65536.0 / (1.0 - 1.0 / std::pow(640.0, 1.0 / (a * 44.1)))));
            x.decay[r] = d < 0 ? 0 : d == 0 ? 0x3FFFFFF : int32_t(std::llround(67108863.0 / (d * 44.1)));
        }
        for (int d = 0; d < 8; ++d)
            for (int i = 0; i < 256; ++i) {
                // Wave value 128 is the centre and gives a multiplier of 1024, which leaves the
                // pitch alone. At depth 7, wave value 0 means -231 cents and a multiplier of 896.
                const float cents = float(i - 128) * kDepthCents[d] / 128.0f;
                x.plfo[d][i] = int32_t(1024.0f * std::pow(2.0f, cents / 1200.0f));
            }
        return x;
    }();
    return t;
}

// An LFO wave's value, 0 to 255, for a phase of 0 to 255. Wave 3 is a fixed shuffle: the
// multiplier is odd, so the 256 phases give 256 different values, starting 57, 166.
uint32_t wave_of(uint32_t w, uint32_t phase) {
    switch (w) {
    case 0: return phase;
    case 1: return phase >= 128 ? 255 : 0;
    case 2: return phase < 128 ? 2 * phase : 2 * (255 - phase);
    default: return (phase * 109 + 57) & 0xFF;
    }
}

// One voice: the raw register words, the values derive() works out from them, and the state that
// step() moves on. A register change has no effect on the derived values until derive() is called
// for its offset.
struct Voice {
    uint16_t reg[0x40] = {};  // by offset / 2
    // Kept apart from the KYONB bit in reg[0], because a voice that ends clears this flag while
    // its register word stays as written. derive() does not set it, so whoever writes register
    // 0x00 must.
    bool kyonb = false;
    bool active = false;
    // 0 is 16-bit PCM, 1 is 8-bit PCM, 2 is ADPCM that restores its decoder state at the loop
    // start, 3 is ADPCM that runs on through the loop, and 4 is noise.
    int format = 0;
    bool loop = false, link = false;
    uint32_t start = 0, position = 0, fraction = 0, step = 0, ls = 0, le = 0, le4 = 0;
    bool looped = false;
    // sample and next are the two values step() interpolates between. For ADPCM, sample and astep
    // are also the decoder's state, and the pair sstep and ssample holds that state as it was on
    // reaching the loop start.
    int32_t sample = 0, next = 0, astep = 0, sstep = 0, ssample = 0;
    bool saved = false;
    int32_t noise = 0;
    int32_t att_l = 0, att_r = 0, att_s = 0;
    int slot = 0;
    // An attenuation with 16 fraction bits: 0 is loudest, 0x3FF0000 is silence.
    int32_t level = 0x3FF0000;
    // 0 is attack, 1 and 2 are the two decays, 3 is release. An idle voice is also in 3, so active
    // is what tells a fading voice from a silent one.
    int eg = 3;
    int32_t ar = 0, d1 = 0, d2 = 0, rr = 0, dl = 0;
    uint32_t cutoff = 0;
    int feg = 0;
    bool filter_on = false;
    int32_t fr[4] = {};
    int32_t qc = 0;
    int32_t y1 = 0, y2 = 0, res = 0;
    int32_t lfo_count = 0, lfo_period = 0;
    uint32_t phase = 0, am = 0, am_shift = 0, am_wave = 0, pm_wave = 0, pm_depth = 0;
    int32_t pm_mult = 1024;

    uint32_t r(uint32_t o) const { return reg[o / 2]; }
};

// The chip as the voice rules describe it (no DSP program: EFREG stays 0).
struct Model {
    base::ZeroedBytes wave;
    Voice v[64];
    int32_t mixs[16] = {};
    // A voice whose start address is at or above the threshold counts as music as well; a
    // threshold of 0 turns the split off.
    uint32_t master = 0, threshold = 0;
    int32_t music_volume = 256, effects_volume = 256;
    uint32_t efreg[16] = {}, efpan[16] = {};
    // The effect DSP: program, coefficients, ring addresses and work memories.
    uint16_t mpro[128][4] = {}, coef[128] = {}, madrs[64] = {};
    int32_t temp[128] = {}, mems[32] = {};
    // The state before the ring register is written. Writing 0 to that register would give a mask
    // of 0x1FFF, so this default cannot be worked out from a zero register.
    uint32_t ring_mask = 0x7FFF, ring_base = 0, mdec_ct = 1;

    // Unpacks sign, 4-bit exponent and 11-bit mantissa to a signed 24-bit value. Below exponent 12
    // the bit under the sign is implied to be its opposite, so 0x0000 decodes to 0x400000; from 12
    // on there is no implied bit and the shift stays at 11.
    static int32_t float_decode(uint32_t f) {
        const uint32_t sign = f >> 15 & 1, e = f >> 11 & 0xF;
        uint32_t x = ((f & 0x7FF) << 19) | (sign << 30) | (sign << 31);
        if (e < 12) x ^= 1u << 30;
        return (int32_t(x) >> 8) >> std::min(e, 11u);
    }
    static uint32_t float_encode(int32_t v) {
        // Each set bit of c marks a place where two neighbouring bits of the value differ, so the
        // highest one shows how many copies of the sign follow the sign bit. That count, at most
        // 12, is the exponent.
        const uint32_t u = uint32_t(v), c = (u ^ (u << 1)) & 0xFFFFFF;
        uint32_t k = 12;
        // Zero has no set bit to find, and the search below would not end at one; it keeps
        // exponent 12.
        if (c) {
            uint32_t lz = 0;
            while (!(c >> (31 - lz) & 1)) ++lz;
            k = std::min(12u, lz - 8);
        }
        // The mantissa is cut off, not rounded: 0x7FFFFF becomes 0x07FF, which decodes to
        // 0x7FF800.
        const uint32_t m = ((u << std::min(k, 11u)) >> 11) & 0x7FF;
        return ((u >> 23 & 1) << 15) | (k << 11) | m;
    }

    // The 128 steps, literally.
    void dsp_run() {
        bool any = false;
        for (auto& st : mpro) any = any || st[0] || st[1] || st[2] || st[3];
        if (!any) return;
        // Fixed for the whole run, so TEMP and ring addresses of all steps move by the same
        // amount; the counter changes after the last step.
        const uint32_t t = mdec_ct;
        int32_t acc = 0, frc = 0, yreg = 0, adrs = 0, reads[4] = {0, 0, 0, 0};
        for (uint32_t st = 0; st < 128; ++st) {
            const uint32_t w0 = mpro[st][0], w1 = mpro[st][1], w2 = mpro[st][2], w3 = mpro[st][3];
            const uint32_t tra = w0 >> 9 & 0x7F, twa = w0 >> 1 & 0x7F, ira = w1 >> 7 & 0x3F, iwa = w1 >> 1 & 0x1F;
            const uint32_t ysel = w1 >> 13 & 3, ewa = w2 >> 8 & 0xF, shift = w2 >> 4 & 3, masa = w3 >> 9 & 0x3F;
            // The accumulator as the previous step left it. The shifter and the B input both need
            // this value after acc has been overwritten.
            const int32_t prev = acc;
            int32_t inputs = 0;
            if (ira < 0x20)
                inputs = mems[ira];
            else if (ira < 0x30)
                inputs = mixs[ira - 0x20] * 16;  // EXTS (0x30, 0x31) is 0 here
            // Comes after the input was chosen, so a step that reads and stores the same MEMS
            // entry uses the old value.
            if (w1 & 0x40) mems[iwa] = reads[st & 3];
            int32_t shifted = (shift == 1 || shift == 2) ? int32_t(uint32_t(prev) << 1) : prev;
            if (shift < 2) shifted = std::clamp(shifted, -0x800000, 0x7FFFFF);
            const int32_t tv = temp[(tra + t) & 0x7F];
            const int32_t x = (w1 & 0x8000) ? inputs : tv;
            // Each source is brought to a 13-bit factor in which 4096 stands for one: a
            // coefficient of 0x4000 becomes 0x800 and halves x after the shift by 12.
            const int32_t y = ysel == 0 ? frc : ysel == 1 ? int32_t(int16_t(coef[st])) >> 3 : ysel == 2 ? yreg >> 11 : (yreg >> 4) & 0xFFF;
            int64_t b = (w2 & 2) ? 0 : (w2 & 1) ? prev : tv;
            if (w2 & 4) b = -b;
            // The sum is formed in 64 bits, so negating B cannot overflow, and then wraps to 32
            // bits with no saturation.
            acc = int32_t(uint32_t(uint64_t(b + ((int64_t(x) * y) >> 12))));
            if (w0 & 0x100) temp[(twa + t) & 0x7F] = shifted;
            if ((st & 1) && (w2 & 0x6000)) {
                // Word address from MADRS, plus one for NXADR, plus the low 12 bits of ADRS. With
                // TABLE it is a fixed place within 64K words; without it the counter is added and
                // the ring mask applied, so the same MADRS points one word lower at each sample.
                uint32_t a = madrs[masa] + (w3 >> 7 & 1) + ((w3 & 0x100) ? uint32_t(adrs) & 0xFFF : 0);
                a = (w2 & 0x8000) ? a & 0xFFFF : (a + t) & ring_mask;
                const uint32_t byte = (2 * a + ring_base) & 0x7FFFFF;
                // Read before write: a step with both bits set latches the word that was there
                // before.
                if (w2 & 0x2000) reads[(st & 3) ^ 2] = float_decode(wave[byte] | (wave[byte + 1] << 8));
                if (w2 & 0x4000) {
                    const uint32_t f = float_encode(shifted);
                    wave[byte] = uint8_t(f);
                    wave[byte + 1] = uint8_t(f >> 8);
                }
            }
            // These loads stand at the end of the step because the step's own multiply and address
            // must use the old FRC, Y and ADRS.
            if (w2 & 0x40) frc = shift == 3 ? (shifted & 0xFFF) : (shifted >> 11);
            if (w2 & 0x08) yreg = inputs;
            if (w2 & 0x80) adrs = shift == 3 ? (shifted >> 12) : (inputs >> 16);
            if (w2 & 0x1000) efreg[ewa] = uint32_t(shifted >> 8);
        }
        if (--mdec_ct == 0) mdec_ct = ring_mask + 1;
    }

    // Turns a 5-bit register rate into the 0 to 63 table index, raised with the voice's pitch
    // unless KRS is 15. Rate 20 with KRS 2, octave 1 and FNS bit 9 clear gives 40 - 16 + 2 * (9 +
    // 2) = 46. The floor of 16 in the sum keeps scaling from making a rate slower than twice its
    // register value, and a rate of 0 can still move once scaled.
    int eff(const Voice& x, uint32_t rate) const {
        const uint32_t krs = x.r(0x14) >> 10 & 0xF, r18 = x.r(0x18);
        int e;
        if (krs == 15)
            e = 2 * int(rate);
        else
            e = 2 * int(rate) - 16 + int(r18 >> 9 & 1) + std::max(16, 2 * (int((r18 >> 11 & 0xF) ^ 8) + int(krs)));
        return std::min(e, 63);
    }

    void derive_format(Voice& x) {
        const uint32_t r00 = x.r(0x00);
        // The noise bit overrides the two format bits, whatever they hold.
        x.format = (r00 & 0x400) ? 4 : int(r00 >> 7 & 3);
        x.loop = r00 >> 9 & 1;
        x.link = x.r(0x14) >> 14 & 1;
    }
    void derive_start(Voice& x) {
        const uint32_t r00 = x.r(0x00);
        x.start = ((r00 & 0x7F) << 16) | x.r(0x04);
        // Tests the raw format bits and not x.format, so a noise voice with those bits at 0 also
        // gets an even start address.
        if ((r00 >> 7 & 3) == 0) x.start &= ~1u;
    }
    void derive_rates(Voice& x) {
        const Tables& t = tables();
        const uint32_t r10 = x.r(0x10), r14 = x.r(0x14);
        x.ar = t.attack[eff(x, r10 & 0x1F)];
        x.d1 = t.decay[eff(x, r10 >> 6 & 0x1F)];
        x.d2 = t.decay[eff(x, r10 >> 11 & 0x1F)];
        x.rr = t.decay[eff(x, r14 & 0x1F)];
        // Left at its place in the register, where it lines up with the upper ten bits of the
        // level, so step() can compare the two directly.
        x.dl = int32_t(r14 & 0x3E0);
    }
    void derive_filter(Voice& x) {
        const Tables& t = tables();
        const uint32_t r28 = x.r(0x28);
        // The filter is bypassed by its off bit, or when it would let everything through:
        // resonance index 4, whose kQ entry is 0, and all five cutoff values at the top apart from
        // their low three bits.
        bool open = (r28 & 0x1F) == 4;
        for (uint32_t o = 0x2C; o <= 0x3C; o += 4) open = open && (x.r(o) & 0x1FF8) == 0x1FF8;
        x.filter_on = !((r28 & 0x20) || open);
        // While the filter is off, qc and the rates keep old values. That does no harm, since
        // filter_on is set nowhere else and turning it on refreshes them here.
        if (x.filter_on) {
            x.qc = kQ[r28 & 0x1F];
            const uint32_t r40 = x.r(0x40), r44 = x.r(0x44);
            x.fr[0] = t.decay[eff(x, r40 >> 8 & 0x1F)];
            x.fr[1] = t.decay[eff(x, r40 & 0x1F)];
            x.fr[2] = t.decay[eff(x, r44 >> 8 & 0x1F)];
            x.fr[3] = t.decay[eff(x, r44 & 0x1F)];
        }
    }
    void derive_lfo(Voice& x) {
        const uint32_t r1c = x.r(0x1C), lfof = r1c >> 10 & 0x1F;
        x.am_wave = r1c >> 3 & 3;
        x.pm_wave = r1c >> 8 & 3;
        x.pm_depth = r1c >> 5 & 7;
        // Depth 0 gives a shift of 8, which turns any wave value into 0, so no tremolo is left.
        x.am_shift = 8 - (r1c & 7);
        // Samples per phase step. Rate field 0 gives 512 + 508 = 1020, field 31 gives 1 + 4 - 4 =
        // 1. With both waves set to the shuffle the field is ignored and the phase moves at each
        // sample.
        x.lfo_period = (x.am_wave == 3 && x.pm_wave == 3)
                           ? 1
                           : int32_t(((4 - (lfof & 3)) << (7 - (lfof >> 2))) + 4 * (128 >> (lfof >> 2)) - 4);
        // Any write to the register restarts the count, even one that leaves the rate as it was;
        // the phase goes back to 0 only when bit 15 is set.
        x.lfo_count = x.lfo_period;
        if (r1c & 0x8000) x.phase = 0;
        x.am = wave_of(x.am_wave, x.phase) >> x.am_shift;
        x.pm_mult = tables().plfo[x.pm_depth][wave_of(x.pm_wave, x.phase)];
    }
    void derive_levels(Voice& x) {
        const uint32_t r20 = x.r(0x20), r24 = x.r(0x24), r28 = x.r(0x28);
        const int32_t tl = (r28 & 0x40) ? 0 : int32_t(r28 >> 8);
        // d is the level both sides share, p the extra cut for one side. Pan 0 cuts nothing and
        // pan 15 cuts that side to silence; bit 4 set means the right side takes the cut. The sums
        // may pass 255 and are capped when step() looks them up.
        const int32_t d = kAtt16[r24 >> 8 & 0xF] + tl, p = kAtt16[~r24 & 0xF];
        x.att_l = (r24 & 0x10) ? d : d + p;
        x.att_r = (r24 & 0x10) ? d + p : d;
        x.att_s = kAtt16[r20 >> 4 & 0xF] + tl;
    }

    // The side effects of a 16-bit write at voice offset o (KYONEX aside).
    void derive(Voice& x, uint32_t o) {
        // The register word must already be stored, since the helpers read it back. An offset that
        // feeds several derived values has to refresh them all: 0x18 holds the pitch, which also
        // sets the key-scaled rates of both envelopes.
        switch (o) {
        case 0x00: derive_format(x); derive_start(x); break;
        case 0x04: derive_start(x); break;
        case 0x08:
        case 0x0C:
            x.ls = x.r(0x08);
            x.le = x.r(0x0C);
            // Format 3 loops at the end rounded up to a multiple of four: 43 becomes 44.
            x.le4 = (x.le + 3) & ~3u;
            break;
        case 0x10: derive_rates(x); break;
        case 0x14: derive_format(x); derive_rates(x); break;
        case 0x18: {
            const uint32_t r18 = x.r(0x18), f = (r18 & 0x3FF) | 0x400, oct = r18 >> 11 & 0xF;
            // Step per output sample with 10 fraction bits, 0x400 being one source sample. Octaves
            // 8 to 15 are negative: octave 15 shifts right once and plays at half speed, octave 2
            // shifts left twice and plays at four times the speed.
            x.step = (oct & 8) ? f >> (16 - oct) : f << oct;
            derive_rates(x);
            derive_filter(x);
            break;
        }
        case 0x1C: derive_lfo(x); break;
        case 0x20:
            x.slot = int(x.r(0x20) & 0xF);
            derive_levels(x);
            break;
        case 0x24: derive_levels(x); break;
        case 0x28: derive_filter(x); derive_levels(x); break;
        default:
            if (o >= 0x2C && o <= 0x44) derive_filter(x);
            break;
        }
    }

    static void adpcm(uint32_t n, int32_t s, int32_t st, int32_t& out_s, int32_t& out_st) {
        // The low three bits give the size, bit 3 the sign. Nibble 7 at step 127 moves the sample
        // by 15 * 127 / 8 = 238 and raises the step to 304. The cap is needed at large steps: 15 *
        // 0x6000 / 8 would be 46080.
        const int32_t d = std::min<int32_t>(0x7FFF, (kMult[n & 7] * st) >> 3);
        out_s = std::clamp((n & 8) ? s - d : s + d, -0x8000, 0x7FFF);
        out_st = std::clamp((st * kScale[n & 7]) >> 8, 127, 0x6000);
    }
    uint32_t nibble(const Voice& x, uint32_t k) const {
        // The low nibble of a byte comes first. The address wraps at the end of wave memory.
        const uint8_t b = wave[(x.start + k / 2) & 0x7FFFFF];
        return (k & 1) ? b >> 4 : b & 0xF;
    }

    void fetch(Voice& x, uint32_t p, bool last) {
        const bool adpcm_format = x.format == 2 || x.format == 3;
        // PCM values do not depend on one another, so positions passed over within one output
        // sample need no fetch. ADPCM must decode each nibble to keep its state right. Noise
        // likewise draws new numbers just once per output sample in which the voice moves.
        if (!last && !adpcm_format) return;
        const uint32_t e = x.format == 3 ? x.le4 : x.le;
        // The position after p, needed for interpolation. At the end it is the loop start whether
        // or not the voice loops, so the last value of a one-shot voice also blends towards the
        // loop start; if the loop start is not before the end, it is simply p + 1.
        const uint32_t p2 = (p + 1 >= e && x.ls < e) ? x.ls : p + 1;
        const uint32_t m = 0x7FFFFF;
        switch (x.format) {
        case 0: {
            auto at = [&](uint32_t q) {
                const uint32_t a = (x.start + 2 * q) & (m & ~1u);
                return int32_t(int16_t(wave[a] | (wave[a + 1] << 8)));
            };
            x.sample = at(p);
            x.next = at(p2);
            break;
        }
        case 1:
            x.sample = int32_t(int8_t(wave[(x.start + p) & m])) * 256;
            x.next = int32_t(int8_t(wave[(x.start + p2) & m])) * 256;
            break;
        case 4: {
            // Each noise fetch uses up two random numbers, one for sample and one for next, so
            // next does not become the following sample.
            const uint32_t s1 = uint32_t(x.noise) * 1103515245u + 12345u, s2 = s1 * 1103515245u + 12345u;
            x.sample = int32_t(s1) >> 16;
            x.next = int32_t(s2) >> 16;
            x.noise = int32_t(s2);
            break;
        }
        default: {
            // The first arrival at the loop start saves the decoder state from before this nibble.
            // Later arrivals in format 2 go back to it, so that each pass decodes alike; format 3
            // carries on with the state it has.
            if (p == x.ls) {
                if (!x.saved) {
                    x.saved = true;
                    x.sstep = x.astep;
                    x.ssample = x.sample;
                } else if (x.format == 2) {
                    x.astep = x.sstep;
                    x.sample = x.ssample;
                }
            }
            int32_t ns, nst;
            adpcm(nibble(x, p), x.sample, x.astep, ns, nst);
            x.astep = nst;
            int32_t nx = 0;
            // The following nibble is decoded ahead for interpolation and its state is thrown
            // away, because the next fetch decodes it again. If it lies at the loop start, format
            // 2 must decode it from the saved state, or the preview would differ from the value
            // that is really played.
            if (last) {
                int32_t fs = ns, fst = nst, unused;
                if (x.format == 2 && p2 == x.ls && x.saved) {
                    fs = x.ssample;
                    fst = x.sstep;
                }
                adpcm(nibble(x, p2), fs, fst, nx, unused);
            }
            x.sample = ns;
            x.next = nx;
        }
        }
    }

    void key_on(Voice& x) {
        x.active = true;
        x.eg = 0;
        // The attack begins at 640 << 16, already above silence, which is the start value the
        // attack table was computed for.
        x.level = 0x2800000;
        x.feg = 0;
        x.cutoff = (x.r(0x2C) & 0x1FFF) << 16;
        x.y1 = x.y2 = x.res = 0;
        x.position = x.fraction = 0;
        x.looped = false;
        x.astep = 127;
        x.sample = 0;
        x.sstep = x.ssample = 0;
        x.saved = false;
        // Must come last: decoding the first nibble needs the fresh decoder state, and a loop
        // start of 0 saves that state at once. The LFO and the noise value are not reset by a
        // key-on.
        fetch(x, 0, true);
    }
    void kyonex() {
        // Applies the key flags of all voices at once. A voice starts only from state 3, so one
        // that is still held is not restarted, while one that is fading with its flag set again
        // is. Key-off leaves the level alone, and the release goes on from there.
        for (Voice& x : v) {
            if (x.kyonb && x.eg == 3)
                key_on(x);
            else if (!x.kyonb && x.eg != 3) {
                x.eg = 3;
                x.feg = 3;
            }
        }
    }
    // Ends the voice and drops its key flag, so a later KYONEX does not start it again by itself.
    // The looped flag stays for the monitor to read.
    void stop(Voice& x) {
        x.active = false;
        x.eg = 3;
        x.kyonb = false;
        x.level = 0x3FF0000;
        x.position = 0;
    }

    // A two-pole low pass with 30 fraction bits. The weights of y1 and y2 add up to 2^30 - g, so a
    // steady input s balances at an output of -s: the filter inverts the voice.
    int32_t filter(Voice& x, int32_t s) {
        // The 13-bit cutoff is itself a small float, with a 4-bit exponent and a 9-bit mantissa
        // under an implied leading bit.
        const int64_t e = x.cutoff >> 25 & 0xF, m = x.cutoff >> 16 & 0x1FF, b = 0x200 + m;
        const int64_t f = b << (e + 5);
        const int64_t g = ((b << (2 * e)) * ((m + 511) >> 3)) >> 17;
        // Divides instead of shifting: qc may be negative, and the division rounds towards zero
        // where a shift would round down.
        const int64_t q = (int64_t(x.qc) * f) / 4096;
        const int64_t r = e == 0 ? 0 : x.res;
        const int64_t a = int64_t(x.y1) * ((int64_t(1) << 31) - f - g - q) + int64_t(x.y2) * (f + q - (int64_t(1) << 30)) -
                          int64_t(s) * g - r;
        // The 30 bits dropped from the output are kept negated, and subtracting them in the next
        // sample adds them back. With a cutoff exponent of 0 they are ignored.
        x.res = int32_t(-(a & 0x3FFFFFFF));
        const int32_t y = int32_t(std::clamp<int64_t>(a >> 30, -0x80000, 0x7FFFF));
        x.y2 = x.y1;
        x.y1 = y;
        return y;
    }

    // One voice's step; adds to the sums.
    void step(Voice& x, int64_t sums[4]) {
        // The order matters: the output uses the envelope, filter and LFO values left by the
        // previous sample, and these move on afterwards. A voice that ends in this call has
        // therefore already added its last output.
        const Tables& t = tables();
        const int32_t f = int32_t(x.fraction);
        // Linear interpolation, then scaling from 16 to 20 bits. With f = 0x200, sample 100 and
        // next 300 the result is (50 + 150) * 16 = 3200. Each half is shifted on its own; shifting
        // their sum could change the lowest bit.
        int32_t s = ((((0x400 - f) * x.sample) >> 10) + ((f * x.next) >> 10)) * 16;
        if (x.filter_on) s = filter(x, s);
        // The upper eight bits of the level index the gain table, with the tremolo added. Bit 6 of
        // register 0x28 skips both, just as derive_levels leaves out the total level for it.
        const int32_t h = (x.r(0x28) & 0x40) ? 0 : std::min<int32_t>(255, (x.level >> 18) + int32_t(x.am));
        // Shifting by 19 takes out the 15 bits of the gain and the factor of 16; the effect send
        // is shifted by 15 and so keeps its 20 bits.
        const int32_t left = int32_t((int64_t(s) * t.level[std::min(255, h + x.att_l)]) >> 19);
        const int32_t right = int32_t((int64_t(s) * t.level[std::min(255, h + x.att_r)]) >> 19);
        const int32_t send = int32_t((int64_t(s) * t.level[std::min(255, h + x.att_s)]) >> 15);
        sums[0] += left;
        sums[1] += right;
        mixs[x.slot] += send;
        if (threshold && x.start >= threshold) {
            sums[2] += left;
            sums[3] += right;
        }
        switch (x.eg) {
        case 0:
            if (x.ar) {
                // Takes off a share of the level and one more. The product needs 64 bits, as the
                // starting level times 65536 does not fit in 32.
                const int64_t next =
                    int64_t(x.level) - 1 - int64_t((uint64_t(uint32_t(x.level)) * 65536u) / uint64_t(uint32_t(x.ar)));
                if (next <= 0xFFFF) {
                    x.level = 0;
                    // With the link bit set the voice stays in attack at full level until its
                    // position reaches the loop start, tested in the loop below.
                    if (!(x.r(0x14) & 0x4000)) x.eg = 1;
                } else {
                    x.level = int32_t(next);
                }
            }
            break;
        case 1:
            x.level += x.d1;
            if ((x.level >> 16) >= x.dl) x.eg = 2;
            break;
        case 2:
            x.level += x.d2;
            // The voice moves to release at full attenuation but stays active for one more sample:
            // the next call adds the release rate, finds the level at its limit and stops it.
            if (x.level >= 0x3FF0000) {
                x.level = 0x3FF0000;
                x.eg = 3;
                x.kyonb = false;
            }
            break;
        default:
            x.level += x.rr;
            if (x.level >= 0x3FF0000) {
                stop(x);
                // Leaves before the position and the LFO move, unlike a voice stopped by the end
                // of its data, which still steps its LFO.
                return;
            }
        }
        if (x.filter_on) {
            // The four targets are registers 0x30 to 0x3C, picked by the state. States 0 and 1
            // pass on when they arrive, state 2 holds, and key-off selects state 3.
            const uint32_t target = (x.r(0x30 + 4 * uint32_t(x.feg)) & 0x1FFF) << 16;
            const uint32_t rate = uint32_t(x.fr[x.feg]);
            if (x.cutoff < target)
                x.cutoff = target - x.cutoff <= rate ? target : x.cutoff + rate;
            else if (x.cutoff > target)
                x.cutoff = x.cutoff - target <= rate ? target : x.cutoff - rate;
            if (x.cutoff == target && x.feg <= 1) x.feg += 1;
        }
        // The vibrato multiplier scales the step, and the carry out of the 10 fraction bits is the
        // number of source samples to move. Step 0x600 at multiplier 1024 with fraction 0x300
        // gives 0x900: two samples and fraction 0x100.
        const uint32_t tt = (uint32_t(x.pm_mult * int32_t(x.step)) >> 10) + x.fraction;
        x.fraction = tt & 0x3FF;
        const uint32_t n = tt >> 10;
        // Moves one source sample at a time, so that no loop edge is jumped over and ADPCM sees
        // each nibble. If n is 0, the sample pair stays as it is.
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t p = x.position + 1, e = x.format == 3 ? x.le4 : x.le;
            if (x.link && x.eg == 0 && p >= x.ls) x.eg = 1;
            if (p < e) {
                x.position = p;
            } else if (x.ls > e) {
                // With the loop start beyond the end, the voice plays on past the end up to the
                // loop start and stops there, even when looping is on.
                if (p < x.ls) {
                    x.position = p;
                } else {
                    x.looped = true;
                    stop(x);
                    break;  // the LFO still steps this sample
                }
            } else {
                // Set when the end is reached, for a voice that stops there as well as for one
                // that loops.
                x.looped = true;
                if (!x.loop) {
                    stop(x);
                    break;
                }
                x.position = x.ls;
            }
            fetch(x, x.position, i + 1 == n);
        }
        // The new LFO values first act on the next output sample.
        if (--x.lfo_count == 0) {
            x.lfo_count = x.lfo_period;
            x.phase = (x.phase + 1) & 0xFF;
            x.am = wave_of(x.am_wave, x.phase) >> x.am_shift;
            x.pm_mult = t.plfo[x.pm_depth][wave_of(x.pm_wave, x.phase)];
        }
    }

    // One output sample; appends the pair.
    void sample(std::vector<int16_t>& out) {
        // Cleared at the start and not at the end, so a caller can compare the sends after the
        // sample.
        std::fill(std::begin(mixs), std::end(mixs), 0);
        int64_t sums[4] = {0, 0, 0, 0};
        for (Voice& x : v)
            if (x.active) step(x, sums);
        // Runs after the voices, whose sends it reads, and before the returns, so an effect output
        // is heard in the same sample.
        dsp_run();
        // Effect returns: EFREG with its own level and pan, counted as effects.
        for (int i = 0; i < 16; ++i) {
            // The low 16 bits of the register are taken as signed. An EFREG that the program does
            // not write keeps its value and goes on sounding.
            const int32_t e = int16_t(efreg[i]);
            // The level is in bits 8 to 11 and the pan in the low five bits. As with the voices,
            // bit 4 set leaves the left side whole and reduces the right.
            const int32_t lv = efpan[i];
            const int32_t vv = (e * kVolume[lv >> 8 & 0xF]) >> 15;
            const int32_t ww = (vv * kVolume[~lv & 0xF]) >> 15;
            sums[0] += (lv & 0x10) ? vv : ww;
            sums[1] += (lv & 0x10) ? ww : vv;
        }
        const bool mono = master & 0x8000;
        const int dac = (master & 0x100) ? 2 : 0;
        const int64_t vol = kVolume[master & 0xF];
        auto scale = [&](int64_t a, int64_t b, bool left) {
            // Mono averages the two sides before the volume is applied; the DAC bit then drops two
            // more bits.
            return ((vol * (mono ? (a + b) >> 1 : (left ? a : b))) >> 15) >> dac;
        };
        auto clamp16 = [](int64_t q) { return int16_t(std::clamp<int64_t>(q, -32768, 32767)); };
        const int16_t left = clamp16(scale(sums[0], sums[1], true)), right = clamp16(scale(sums[0], sums[1], false));
        if (threshold == 0 || (music_volume == 256 && effects_volume == 256)) {
            out.push_back(left);
            out.push_back(right);
            return;
        }
        // left and right are already clamped and hold music and effects together. The music share
        // is taken out and each part scaled by its own volume, 256 being unity: left 1000 with
        // music 400, effects at 256 and music at 128, gives 600 + 200 = 800.
        const int64_t ml = scale(sums[2], sums[3], true), mr = scale(sums[2], sums[3], false);
        out.push_back(clamp16(((left - ml) * effects_volume + ml * music_volume) >> 8));
        out.push_back(clamp16(((right - mr) * effects_volume + mr * music_volume) >> 8));
    }
};

// Both ends are included.
uint32_t pick(std::mt19937& rng, uint32_t lo, uint32_t hi) { return lo + rng() % (hi - lo + 1); }

// A random value for voice register o.
uint32_t random_register(std::mt19937& rng, uint32_t o, uint32_t start) {
    switch (o) {
    case 0x04: return start & 0xFFFF;
    // Loop starts reach 400 and loop ends stop at 300, so some voices get a loop start beyond
    // their end.
    case 0x08: return rng() % 6 == 0 ? pick(rng, 0, 400) : pick(rng, 0, 200);
    case 0x0C: return pick(rng, 0, 300);
    // Two thirds of the attack rates come from the fast end, so that many voices get past the
    // attack within the run.
    case 0x10: return (pick(rng, 0, 31) << 11) | (pick(rng, 0, 31) << 6) | (rng() % 3 ? pick(rng, 20, 31) : pick(rng, 0, 31));
    case 0x14: return ((rng() % 4 == 0) << 14) | (pick(rng, 0, 15) << 10) | (pick(rng, 0, 31) << 5) | pick(rng, 0, 31);
    case 0x18: return (((rng() % 5 + 14) & 0xF) << 11) | (rng() & 0x3FF);  // octaves -2 .. +2
    case 0x1C: return rng() & 0xFFFF;
    case 0x20: return rng() & 0xFF;
    case 0x24: return (pick(rng, 6, 15) << 8) | (rng() & 0x1F);
    case 0x28: return (pick(rng, 0, 40) << 8) | (rng() % 12 == 0 ? 0x40 : 0) | (rng() % 2 ? 0x20 : 0) | (rng() & 0x1F);
    case 0x40:
    case 0x44: return (pick(rng, 0, 31) << 8) | pick(rng, 0, 31);
    // One value in five is fully open, giving the filter's bypass condition a chance to meet all
    // five cutoffs open.
    default: return rng() % 5 == 0 ? 0x1FF8 | (rng() & 7) : rng() & 0x1FFF;  // FLV0-FLV4
    }
}

// The format bits of register 0x00: noise now and then, else PCMS; LPCTL.
uint32_t random_format(std::mt19937& rng) {
    const uint32_t format = rng() % 8 == 0 ? 0x400 | ((rng() & 3) << 7) : (rng() & 3) << 7;
    return format | (rng() % 2 ? 0x200 : 0);
}

// Voices lie 64 KB apart. The highest voice used is 21, so starts stay below 0x260000, inside the
// range the test fills with random bytes.
uint32_t voice_start(std::mt19937& rng, int n) { return 0x100000 + 0x10000 * uint32_t(n) + (rng() & 0x7FF); }

// A 16-bit write of voice n's register o, to both.
void write_both(Chip& c, Model& m, int n, uint32_t o, uint32_t value) {
    // The word goes into the model first because derive() reads it from there. Writing register
    // 0x00 this way neither updates the model's key flag nor runs its KYONEX; the caller does
    // both.
    m.v[n].reg[o / 2] = uint16_t(value);
    c.vw(n, o, value);
    m.derive(m.v[n], o);
}

// Random registers for voice n, written to both (offsets 0x04-0x44, then 0x00 with KYONB).
void random_voice(std::mt19937& rng, Chip& c, Model& m, int n) {
    const uint32_t start = voice_start(rng, n);
    for (uint32_t o = 0x04; o <= 0x44; o += 4) write_both(c, m, n, o, random_register(rng, o, start));
    // Written last, with the upper bits of the start address. KYONEX is not set, so the voice
    // stays silent until the test triggers all voices together.
    write_both(c, m, n, 0x00, 0x4000 | random_format(rng) | (start >> 16));
    m.v[n].kyonb = true;
}

void expect_voice(const Aica::Voice& a, const Voice& b, int n, int sample, uint64_t seed) {
    SCOPED_TRACE(testing::Message() << "voice " << n << " sample " << sample << " seed " << seed << " format "
                                    << b.format);
    ASSERT_EQ(a.active, b.active);
    // Once a voice has ended, its leftover state is not compared. A failed check returns from this
    // function alone, so callers test HasFatalFailure themselves.
    if (!b.active) return;
    ASSERT_EQ(a.eg_state, b.eg);
    ASSERT_EQ(a.level, b.level);
    ASSERT_EQ(a.position, b.position);
    ASSERT_EQ(a.fraction, b.fraction);
    ASSERT_EQ(a.looped, b.looped);
    ASSERT_EQ(a.sample, b.sample);
    ASSERT_EQ(a.next_sample, b.next);
    ASSERT_EQ(a.adpcm_step, b.astep);
    ASSERT_EQ(a.noise, b.noise);
    ASSERT_EQ(a.lfo_phase, b.phase);
    ASSERT_EQ(a.am, b.am);
    ASSERT_EQ(a.pm_mult, b.pm_mult);
    ASSERT_EQ(a.filter_on, b.filter_on);
    // Filter state is compared only while the filter is on, since the model does not step it
    // otherwise.
    if (b.filter_on) {
        ASSERT_EQ(a.cutoff, b.cutoff);
        ASSERT_EQ(a.feg_state, b.feg);
        ASSERT_EQ(a.y1, b.y1);
        ASSERT_EQ(a.y2, b.y2);
        ASSERT_EQ(a.residual, b.res);
    }
}

TEST(ReviewAicaVoices, RandomVoicesMatchTheVoiceRules) {
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(uint32_t(seed * 7919));
        Chip c;
        // Odd seeds run the voices' output stage one voice at a time.
        c->set_vector_output(seed % 2 == 0);
        Model m;
        for (size_t i = 0x100000; i < 0x300000; ++i) c.wave[i] = uint8_t(rng());
        // Copied after the fill, so both sides start from the same memory. Later changes come from
        // the effect program, which each side runs on its own copy.
        m.wave = c.wave;
        m.master = (rng() % 3 == 0 ? 0x8000 : 0) | (rng() % 4 == 0 ? 0x100 : 0) | pick(rng, 9, 15);
        c.w16(0x2800, m.master);
        if (rng() % 2) {
            // The threshold falls between 0x110000 and 0x160000, and voices are placed from
            // 0x100000 up in steps of 0x30000, so with several voices some lie on either side of
            // it.
            m.threshold = 0x100000 + 0x10000 * pick(rng, 1, 6);
            m.music_volume = int32_t(rng() % 2 ? 128 : pick(rng, 0, 300));
            m.effects_volume = int32_t(rng() % 2 ? 256 : pick(rng, 0, 300));
        }
        if (rng() % 2) {
            for (uint32_t i = 0; i < 16; ++i) {
                m.efreg[i] = rng() % 3 ? rng() & 0xFFFF : 0;
                m.efpan[i] = rng() & 0x0F1F;
                c.w16(0x4580 + 4 * i, m.efreg[i]);
                c.w16(0x2000 + 4 * i, m.efpan[i]);
            }
        }
        if (rng() % 2) {
            // A random effect program fed by the voices' sends.
            const uint32_t zero_chance = rng() % 80;
            for (uint32_t st = 0; st < 128; ++st) {
                const bool zero = rng() % 100 < zero_chance;
                for (uint32_t k = 0; k < 4; ++k) {
                    uint32_t w = zero ? 0 : rng() & 0xFFFF;
                    if (k == 2 && rng() % 3) w &= ~0x6000u;  // fewer memory accesses
                    m.mpro[st][k] = uint16_t(w);
                    c.w16(0x3400 + 16 * st + 4 * k, w);
                }
                m.coef[st] = uint16_t(rng());
                c.w16(0x3000 + 4 * st, m.coef[st]);
            }
            for (uint32_t i = 0; i < 64; ++i) {
                m.madrs[i] = uint16_t(rng());
                c.w16(0x3200 + 4 * i, m.madrs[i]);
            }
            // Written for about half of the programs; the others run with the ring settings from
            // reset.
            if (rng() % 2) {
                // The ring can lie over the voices' own sample data. The program's writes then
                // change what the voices play, and the order of voices and program within a sample
                // matters.
                const uint32_t ring = rng() & 0x6FFF;
                c.w16(0x2804, ring);
                m.ring_mask = (8192u << (ring >> 13 & 3)) - 1;
                m.ring_base = (ring & 0xFFF) << 11;
            }
        }
        c->music_threshold = m.threshold;
        c->music_volume = m.music_volume;
        c->effects_volume = m.effects_volume;
        c->sample_output = &c.out;
        const int voices = int(pick(rng, 1, 8));
        for (int n = 0; n < voices; ++n) random_voice(rng, c, m, 3 * n);
        // KYONEX through voice 0's register, keeping what it holds.
        c.vw(0, 0x00, 0x8000 | m.v[0].reg[0]);
        m.kyonex();
        const int key_off_at = int(pick(rng, 50, 2500));
        std::vector<int16_t> want;
        for (int s = 0; s < 3000; ++s) {
            if (s == key_off_at) {
                const int n = 3 * int(rng() % uint32_t(voices));
                Voice& x = m.v[n];
                // Clears the key bit in the register word and the flag, then triggers KYONEX. The
                // trigger acts on all voices, so it also shows that the others are not disturbed.
                x.reg[0] &= ~0x4000;
                x.kyonb = false;
                c.vw(n, 0x00, 0x8000 | x.reg[0]);
                m.kyonex();
            }
            if (rng() % 40 == 0) {
                // A register rewritten while the voice plays: its side effects only.
                const int n = 3 * int(rng() % uint32_t(voices));
                const uint32_t o = 4 * pick(rng, 0, 0x11);
                uint32_t value;
                // The key bit follows the voice's present flag and KYONEX stays clear, so the
                // rewrite changes format, looping and start address without keying anything.
                if (o == 0)
                    value = (m.v[n].kyonb ? 0x4000 : 0) | random_format(rng) | (m.v[n].reg[0] & 0x7F);
                else
                    value = random_register(rng, o, voice_start(rng, n));
                write_both(c, m, n, o, value);
            }
            if (rng() % 25 == 0) {
                // The monitor words of a voice: status (clearing its looped flag) and position.
                const int n = 3 * int(rng() % uint32_t(voices));
                Voice& x = m.v[n];
                c.w16(0x280C, uint32_t(n) << 8);
                // The monitor shows the upper ten bits of the level; from 960 on it reports 0x1FFF
                // instead.
                const uint32_t level = uint32_t(x.level >> 16) & 0x3FF;
                const uint32_t status = (uint32_t(x.looped) << 15) | (uint32_t(x.eg) << 13) | (level < 960 ? level : 0x1FFF);
                ASSERT_EQ(c.r16(0x2810), status) << "voice " << n << " sample " << s << " seed " << seed;
                x.looped = false;
                uint32_t where = x.position & 0xFFFF;
                // Within the last three samples before the loop end the reported position stands
                // still: with a loop end of 100, position 98 reads as 97. This needs a loop start
                // before the end and an end of at least 4.
                if (x.ls < x.le && x.le >= 4 && x.position >= x.le - 3) where = (x.le - 3) & 0xFFFF;
                ASSERT_EQ(c.r16(0x2814), where) << "voice " << n << " sample " << s << " seed " << seed;
            }
            c.samples(1);
            m.sample(want);
            ASSERT_EQ(c.out.size(), want.size());
            // Covers all 64 voices, so a voice that was not set up must not become active either.
            uint64_t mask = 0;
            for (int n = 0; n < 64; ++n) mask |= uint64_t(m.v[n].active) << n;
            ASSERT_EQ(c->active_mask, mask) << "sample " << s << " seed " << seed;
            for (int k = 0; k < voices; ++k) {
                expect_voice(c->voice_record(3 * k), m.v[3 * k], 3 * k, s, seed);
                if (testing::Test::HasFatalFailure()) return;
            }
            for (int i = 0; i < 16; ++i) ASSERT_EQ(c->dsp.mixs[i], m.mixs[i]) << "slot " << i << " sample " << s;
            for (uint32_t i = 0; i < 16; ++i) {
                uint32_t e;
                // All four bytes are compared, so the upper half of each register must match too.
                std::memcpy(&e, c->regs + 0x4580 + 4 * i, 4);
                ASSERT_EQ(e, m.efreg[i]) << "EFREG " << i << " sample " << s << " seed " << seed;
            }
            ASSERT_EQ(0, std::memcmp(c->dsp.temp, m.temp, sizeof m.temp)) << "TEMP, sample " << s << " seed " << seed;
            ASSERT_EQ(0, std::memcmp(c->dsp.mems, m.mems, sizeof m.mems)) << "MEMS, sample " << s << " seed " << seed;
            ASSERT_EQ(c->dsp.mdec_ct, m.mdec_ct) << "sample " << s;
            ASSERT_EQ(c.out[want.size() - 2], want[want.size() - 2]) << "left, sample " << s << " seed " << seed;
            ASSERT_EQ(c.out[want.size() - 1], want[want.size() - 1]) << "right, sample " << s << " seed " << seed;
        }
        // Catches a wrong write by the effect program that no voice or later step has read back.
        ASSERT_TRUE(c.wave == m.wave) << "wave memory, seed " << seed;
    }
}

// ADPCM voices stepping several nibbles a sample up to and across their
// loop edges: every whole-step count meets the loop start, the loop end
// and the position after them at every offset.
TEST(ReviewAicaVoices, AdpcmStepsAcrossLoopEdgesMatchTheVoiceRules) {
    struct Case {
        uint32_t format;  // PCMS
        bool loop;
        uint32_t octave;
        uint32_t loop_start, loop_end;
    };
    // 144 cases. With FNS 0x155 the step is 1365 / 1024, so octave 0 moves one or two nibbles a
    // sample and octave 2 five or six. End 6 is met by loop starts below, at and above it; ends 6
    // and 43 round up to 8 and 44 in format 3.
    std::vector<Case> cases;
    for (uint32_t format : {2u, 3u})
        for (bool loop : {true, false})
            for (uint32_t octave : {0u, 2u})
                for (uint32_t ls : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 41u})
                    for (uint32_t le : {6u, 43u}) cases.push_back({format, loop, octave, ls, le});
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "PCMS " << k.format << " loop " << k.loop << " OCT " << k.octave << " LSA "
                                        << k.loop_start << " LEA " << k.loop_end);
        std::mt19937 rng(k.loop_start * 131 + k.loop_end);
        Chip c;
        Model m;
        for (size_t i = 0x100000; i < 0x110000; ++i) c.wave[i] = uint8_t(rng());
        m.wave = c.wave;
        c.w16(0x2800, 15);
        m.master = 15;
        c->sample_output = &c.out;
        // A plain voice, so that differences come from the decoder and the loop. KRS 15 with
        // attack rate 31 gives index 62, an attack of one sample; both decay rates are 0, so the
        // level stays at full. The filter is off and the pan centred.
        const uint32_t regs[][2] = {{0x04, 0}, {0x08, k.loop_start}, {0x0C, k.loop_end}, {0x10, 31},
                                    {0x14, (15u << 10) | 31}, {0x18, (k.octave << 11) | 0x155}, {0x1C, 0},
                                    {0x20, 0}, {0x24, 0x0F00}, {0x28, 0x20}};
        for (const auto& r : regs) write_both(c, m, 0, r[0], r[1]);
        write_both(c, m, 0, 0x00, 0x4000 | (k.format << 7) | (k.loop ? 0x200 : 0) | 0x10);
        m.v[0].kyonb = true;
        c.vw(0, 0x00, 0x8000 | m.v[0].reg[0]);
        m.kyonex();
        std::vector<int16_t> want;
        for (int s = 0; s < 200; ++s) {
            c.samples(1);
            m.sample(want);
            expect_voice(c->voice_record(0), m.v[0], 0, s, 0);
            if (testing::Test::HasFatalFailure()) return;
            const Aica::Voice& v = c->voices[0];
            if (v.active) {
                // The saved loop state has no register to show it, so it is compared directly; an
                // error in it could otherwise stay hidden until the voice loops.
                ASSERT_EQ(v.saved, m.v[0].saved) << "sample " << s;
                ASSERT_EQ(v.saved_step, m.v[0].sstep) << "sample " << s;
                ASSERT_EQ(v.saved_sample, m.v[0].ssample) << "sample " << s;
            }
            ASSERT_EQ(c.out, want) << "sample " << s;
        }
    }
}

// Timers and both interrupt controllers as their rules describe them.
struct IrqModel {
    // The sci words drive the ARM's FIQ and its level, the mci words the outer interrupt line.
    // Both pending words receive the same timer and sample events but are enabled and reset
    // separately.
    uint32_t scieb = 0, scipd = 0, mcieb = 0, mcipd = 0, scilv[3] = {};
    uint8_t count[3] = {}, prescale_image[3] = {};
    int32_t countdown[3] = {1, 1, 1}, period[3] = {1, 1, 1};
    // requested follows the enabled pending bits, while fiq_line stays up once raised until it is
    // acknowledged. latched is the level the ARM reads.
    bool requested = false, fiq_line = false, line = false;
    uint32_t requested_level = 0, latched = 0;
    bool fiq_enabled = true, take = false;

    void update_arm() {
        const uint32_t p = scipd & scieb;
        if (p & 0x7FF) {
            // The lowest enabled pending bit wins. Bits 7 to 10 share level bit 7. The level takes
            // one bit from each of the three words: source 6 with 0x40 set in the first two and
            // clear in the third has level 3.
            uint32_t i = 0;
            while (!(p >> i & 1)) ++i;
            const uint32_t sbit = std::min(i, 7u);
            const uint32_t level = (scilv[0] >> sbit & 1) | (scilv[1] >> sbit & 1) << 1 | (scilv[2] >> sbit & 1) << 2;
            requested = true;
            requested_level = level;
            // The level is latched when the line rises. A different source arriving later does not
            // change what the ARM reads until it acknowledges.
            if (!fiq_line) {
                fiq_line = true;
                latched = level;
            }
        } else if (p) {
            requested = true;
            requested_level = 0;
            if (!fiq_line) {
                fiq_line = true;
                latched = 0;
            }
        } else {
            // Clearing the source withdraws the request but does not lower a line that is already
            // up.
            requested = false;
        }
        take = fiq_line && fiq_enabled;
    }
    void update_line() { line = (mcipd & mcieb) != 0; }
    // Drops the line and raises it again at once if a source is still pending, now with that
    // source's level.
    void acknowledge() {
        fiq_line = false;
        take = false;
        if (requested) {
            fiq_line = true;
            latched = requested_level;
            take = fiq_enabled;
        }
    }
    void write_timer(int t) {
        const int32_t pd = 1 << (prescale_image[t] & 7);
        // The countdown restarts only when the period changes, so writing just the count keeps the
        // place within the current period.
        if (pd != period[t]) period[t] = countdown[t] = pd;
    }
    void sample() {
        // Bit 10 is raised at each sample. A timer raises its own bit when its count wraps from
        // 255 to 0: a count of 0xF0 with period 1 does so after 16 samples.
        uint32_t raised = 0x400;
        for (int t = 0; t < 3; ++t) {
            if (--countdown[t] == 0) {
                countdown[t] = period[t];
                if (++count[t] == 0) raised |= 0x40u << t;
            }
        }
        scipd |= raised;
        mcipd |= raised;
        update_arm();
        update_line();
    }
};

TEST(ReviewAicaInterrupts, RandomRegisterTrafficMatchesTheRules) {
    std::mt19937 rng(0x1A7E);
    Chip c;
    IrqModel m;
    c->arm.fiq_enabled = 1;
    for (int it = 0; it < 60000; ++it) {
        const uint32_t op = rng() % 16;
        // Mostly a single bit from 0 to 10, often with 0x20, the one pending bit that a register
        // write can raise.
        const uint32_t v = rng() % 4 == 0 ? rng() & 0xFFFF : (1u << (rng() % 11)) | (rng() % 2 ? 0x20 : 0);
        const bool byte = rng() % 3 == 0;
        auto write = [&](uint32_t r) { byte ? c.w8(r, v & 0xFF) : c.w16(r, v); };
        const uint32_t w = byte ? (v & 0xFF) : v;
        switch (op) {
        // A byte write replaces the whole enable word, so bits 8 to 10 are dropped.
        case 0: write(0x289C); m.scieb = byte ? w : (w & 0x7FF); m.update_arm(); break;
        case 1: write(0x28A0); if (w & 0x20) m.scipd |= 0x20; m.update_arm(); break;
        // Resets the bits written as 1. A byte write reaches the low eight bits alone.
        case 2: write(0x28A4); m.scipd &= ~w; m.update_arm(); break;
        case 3: write(0x28B4); m.mcieb = byte ? w : (w & 0x7FF); m.update_line(); break;
        case 4: write(0x28B8); if (w & 0x20) m.mcipd |= 0x20; m.update_line(); break;
        case 5: write(0x28BC); m.mcipd &= ~w; m.update_line(); break;
        case 6: {
            const int k = int(rng() % 3);
            c.w16(0x28A8 + 4 * uint32_t(k), v);
            // No update follows: the request takes up a new level when the controller is next
            // evaluated.
            m.scilv[k] = v;
            break;
        }
        case 7: {
            // A timer: 16-bit, its count byte, or its prescale byte alone.
            const int t = int(rng() % 3);
            const uint32_t r = 0x2890 + 4 * uint32_t(t);
            const uint32_t value = (rng() & 0x700) | (rng() % 2 ? 0xF0 + (rng() & 15) : rng() & 0xFF);
            switch (rng() % 3) {
            case 0:
                c.w16(r, value);
                m.count[t] = uint8_t(value);
                m.prescale_image[t] = uint8_t(value >> 8);
                m.write_timer(t);
                break;
            case 1:
                c.w8(r, value & 0xFF);
                m.count[t] = uint8_t(value);
                m.write_timer(t);
                break;
            default:
                c.w8(r + 1, value >> 8);  // stored only: no reload
                m.prescale_image[t] = uint8_t(value >> 8);
                break;
            }
            break;
        }
        case 8:
            c->write32(0x802D04, v & 1);
            if (v & 1) m.acknowledge();
            break;
        case 9:
            // Changing the enable does not recompute take at once; the next update or acknowledge
            // does.
            m.fiq_enabled = rng() % 4 != 0;
            c->arm.fiq_enabled = m.fiq_enabled;
            break;
        default:
            c.samples(1);
            m.sample();
            break;
        }
        SCOPED_TRACE(testing::Message() << "iteration " << it << " op " << op << " value " << v);
        // All visible state is compared after each operation, so a mismatch points at the
        // operation that caused it.
        ASSERT_EQ(c.r16(0x289C), m.scieb);
        ASSERT_EQ(c.r16(0x28A0), m.scipd);
        ASSERT_EQ(c.r16(0x28B4), m.mcieb);
        ASSERT_EQ(c.r16(0x28B8), m.mcipd);
        for (int t = 0; t < 3; ++t) ASSERT_EQ(c.r8(0x2890 + 4 * uint32_t(t)), m.count[t]) << "timer " << t;
        ASSERT_EQ(c.line, m.line);
        ASSERT_EQ(c->arm.fiq_line != 0, m.fiq_line);
        ASSERT_EQ(c->arm.fiq_take != 0, m.take);
        ASSERT_EQ(c->read16(0x802D00), m.latched);
        ASSERT_EQ(c->read32(0x802D04), 0u);
    }
}

// The register window's storage rules, as the SH-4 sees them: plain
// registers, the ring register, the status words, the DSP program area with
// its dropped upper halves, and TEMP/MEMS/MIXS with their packing.
struct WindowModel {
    uint8_t image[0x8000] = {};
    int32_t temp[128] = {}, mems[32] = {}, mixs[16] = {};

    // Entries are 8 bytes apart, with the low bits at +0 and the upper 16 at +4. TEMP and MEMS
    // keep 8 bits in the low part, MIXS 4, and mix tells the caller which packing applies.
    int32_t* array(uint32_t r, bool& mix) {
        mix = r >= 0x4500;
        if (r < 0x4400) return &temp[(r - 0x4000) >> 3];
        if (r < 0x4500) return &mems[(r - 0x4400) >> 3];
        return &mixs[(r - 0x4500) >> 3];
    }
    void write(uint32_t r, uint32_t v, int size) {
        // From 0x3000 on, the upper half of each 32-bit word is not stored.
        if (r >= 0x3000 && (r & 2)) return;
        if (r >= 0x4000 && r <= 0x457F) {
            bool mix;
            int32_t* slot = array(r, mix);
            const uint32_t lo = mix ? 4 : 8, lo_mask = (1u << lo) - 1;
            uint32_t x = uint32_t(*slot);
            const bool high = r & 4, odd = r & 1;
            // A write to the upper part extends the sign and keeps the low bits: a TEMP entry of
            // 0x12 becomes 0xFF800012 when 0x8000 is written at +4. Of byte writes, the top one
            // extends the sign too, and the odd byte of the low part changes nothing.
            if (size == 2)
                x = high ? (x & lo_mask) | (uint32_t(int32_t(int16_t(v))) << lo) : (x & ~lo_mask) | (v & lo_mask);
            else if (!high && !odd)
                x = (x & ~lo_mask) | (v & lo_mask);
            else if (high && !odd)
                x = (x & ~(0xFFu << lo)) | ((v & 0xFF) << lo);
            else if (high)
                x = (x & ((1u << (lo + 8)) - 1)) | (uint32_t(int32_t(int8_t(v))) << (lo + 8));
            *slot = int32_t(x);
            return;
        }
        if (size == 2) {
            image[r & ~1u] = uint8_t(v);
            image[(r & ~1u) + 1] = uint8_t(v >> 8);
        } else {
            image[r] = uint8_t(v);
        }
    }
    uint32_t word(uint32_t r) const { return image[r & ~1u] | (image[(r & ~1u) + 1] << 8); }
    // The status words are put together on reading and also stored in the image, so the model's
    // image changes with reads as well as writes.
    uint32_t read16(uint32_t r) {
        r &= ~1u;
        if (r >= 0x4000 && r <= 0x457F) {
            if (r & 2) return 0;
            bool mix;
            const uint32_t x = uint32_t(*array(r, mix));
            return (r & 4) ? (x >> (mix ? 4 : 8)) & 0xFFFF : x & (mix ? 0xF : 0xFF);
        }
        if (r == 0x2808) {
            const uint32_t w = (word(0x2808) & ~0x1F00u) | 0x0900u;
            image[0x2808] = uint8_t(w);
            image[0x2809] = uint8_t(w >> 8);
        }
        if (r == 0x2810) {  // every voice silent: not looped, release, level 0x3FF
            image[0x2810] = 0xFF;
            image[0x2811] = 0x7F;
        }
        if (r == 0x2814) image[0x2814] = image[0x2815] = 0;
        return word(r);
    }
};

TEST(ReviewAicaRegisters, RandomWindowTrafficMatchesTheStorageRules) {
    std::mt19937 rng(0x2E61);
    Chip c;
    WindowModel m;
    bool ring_written = false;
    for (int it = 0; it < 200000; ++it) {
        // Offsets from 0x2000 on, leaving out the DMA, timer and interrupt
        // registers (their own tests) and the voices.
        uint32_t r;
        do {
            switch (rng() % 4) {
            case 0: r = 0x2800 + rng() % 0x40; break;
            case 1: r = 0x4000 + rng() % 0x600; break;
            case 2: r = 0x3000 + rng() % 0x1000; break;
            default: r = 0x2000 + rng() % 0x6000; break;
            }
        } while (r >= 0x2880 && r < 0x28C0);
        const uint32_t v = rng() & 0xFFFF;
        const int op = int(rng() % 4);
        SCOPED_TRACE(testing::Message() << std::hex << "iteration " << std::dec << it << std::hex << " op " << op
                                        << " offset " << r << " value " << v);
        if (op == 0) {
            // Cleared before each write, so that the check tells whether this very write marked
            // the program as changed: the ring register and the stored halves from 0x3000 to
            // 0x3BFF must, all other offsets must not.
            c->dsp.changed = 0;
            c.w16(r, v);
            m.write(r & ~1u, v, 2);
            const uint32_t a = r & ~1u;
            ASSERT_EQ(c->dsp.changed != 0, a == 0x2804 || (a >= 0x3000 && a <= 0x3BFF && !(a & 2)));
        } else if (op == 1) {
            c->dsp.changed = 0;
            c.w8(r, v & 0xFF);
            m.write(r, v & 0xFF, 1);
            ASSERT_EQ(c->dsp.changed != 0, (r & ~1u) == 0x2804 || (r >= 0x3000 && r <= 0x3BFF && !(r & 2)));
        } else if (op == 2) {
            ASSERT_EQ(c.r16(r), m.read16(r));
        } else {
            // A byte read must be one half of the 16-bit read at the same word.
            const uint32_t w = m.read16(r);
            ASSERT_EQ(c.r8(r), (w >> (8 * (r & 1))) & 0xFF);
        }
        // Reset leaves the ring mask at 0x7FFF until the ring register is written.
        ring_written |= (op < 2) && (r & ~1u) == 0x2804;
        const uint32_t ring = m.word(0x2804);
        if (ring_written) {
            ASSERT_EQ(c->dsp.ring_mask, (8192u << (ring >> 13 & 3)) - 1);
        }
        ASSERT_EQ(c->dsp.ring_base, (ring & 0xFFF) << 11);
    }
    // Compared directly because window reads return at most 16 bits of an entry, which hides the
    // extended sign above them.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(c->dsp.temp[i], m.temp[i]) << i;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(c->dsp.mems[i], m.mems[i]) << i;
    for (int i = 0; i < 16; ++i) ASSERT_EQ(c->dsp.mixs[i], m.mixs[i]) << i;
}

// Every ring-buffer float read back through a program (MRD at step 1, IWT at
// step 3), and random 24-bit values written through one (a zero step 0
// leaves ACC = TEMP, MWT at step 1 with SHIFT 3), against the float rules.
TEST(ReviewAicaDsp, RingFloatsDecodeAndEncodeByTheRules) {
    Chip c;
    auto step = [&](uint32_t st, uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) {
        c.w16(0x3400 + 16 * st, w0);
        c.w16(0x3400 + 16 * st + 4, w1);
        c.w16(0x3400 + 16 * st + 8, w2);
        c.w16(0x3400 + 16 * st + 12, w3);
    };
    c.w16(0x3200, 0x100);              // MADRS 0: word 0x100, byte 0x200 with TABLE
    step(1, 0, 0, 0xA000, 0);          // TABLE | MRD
    step(3, 0, 0x0040, 0, 0);          // IWT into MEMS 0
    // The read at step 1 is ready for the IWT at step 3, so one run takes a float from memory into
    // MEMS 0.
    for (uint32_t f = 0; f < 0x10000; ++f) {
        c.wave[0x200] = uint8_t(f);
        c.wave[0x201] = uint8_t(f >> 8);
        c->dsp_run();
        ASSERT_EQ(c->dsp.mems[0], Model::float_decode(f)) << std::hex << "float " << f;
    }
    // The IWT step is cleared before step 1 turns from a read into a write.
    step(3, 0, 0, 0, 0);
    step(1, 0, 0, 0xC030, 0);          // TABLE | MWT, SHIFT 3
    std::mt19937 rng(0xF10A);
    for (int i = 0; i < 100000; ++i) {
        int32_t v = int32_t(rng() << 8) >> 8;
        // The first values lie at or next to powers of two, where the exponent changes: i = 8
        // gives 16 and i = 10 gives 31. The first three are then replaced by zero and the two ends
        // of the range.
        if (i < 64) v = (i & 1 ? -1 : 1) * (1 << (i / 2 % 24)) + (i % 4 < 2 ? 0 : -1);
        if (i < 3) v = i == 0 ? 0 : i == 1 ? 0x7FFFFF : -0x800000;
        // TEMP is addressed relative to a counter that moves with each run, so the value goes into
        // all entries and step 0 finds it wherever the counter stands.
        for (int32_t& x : c->dsp.temp) x = v;
        c->dsp_run();
        const uint32_t got = c.wave[0x200] | (c.wave[0x201] << 8);
        ASSERT_EQ(got, Model::float_encode(v)) << std::hex << "value " << v;
    }
    // Fixed values that pin down the model's own float rules, independent of the chip.
    EXPECT_EQ(Model::float_encode(0), 0x6000u);
    EXPECT_EQ(Model::float_encode(0x7FFFFF), 0x07FFu);
    EXPECT_EQ(Model::float_encode(-1), 0xE7FFu);
    EXPECT_EQ(Model::float_decode(0x0000), 0x400000);
    EXPECT_EQ(Model::float_decode(0x6000), 0);
}

// DMA edges: transfers stop after the last word of wave memory, the
// register offset wraps within the window, the high address bits come from
// 0x2880, and the ARM can start a transfer through its own bus.
TEST(ReviewAicaDma, EndsOfWaveMemoryAndOfTheWindow) {
    // Address bits 22 to 16 go into bits 15 to 9 of 0x2880: 0x7F1230 gives 0xFE00. The word with
    // the count and direction comes last, because its bit 0 starts the transfer and the other
    // registers must be ready by then.
    auto start = [](Chip& c, uint32_t wave, uint32_t reg, uint32_t words, bool to_wave, bool gate) {
        c.w16(0x2880, (wave >> 7) & 0xFE00);
        c.w16(0x2884, wave & 0xFFFC);
        c.w16(0x2888, (gate ? 0x8000 : 0) | (reg & 0x7FFC));
        c.w16(0x288C, (to_wave ? 0x8000 : 0) | (words << 2) | 1);
    };
    auto put32 = [](Chip& c, uint32_t a, uint32_t v) {
        for (int i = 0; i < 4; ++i) c.wave[a + i] = uint8_t(v >> (8 * i));
    };
    auto get32 = [](Chip& c, uint32_t a) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(c.wave[a + i]) << (8 * i);
        return v;
    };
    {
        // Wave to registers from the last two words: two registers only.
        Chip c;
        put32(c, 0x7FFFF8, 0x1111);
        put32(c, 0x7FFFFC, 0x2222);
        // A marker just past the two registers that can be filled; it must survive although four
        // words are asked for.
        c.w16(0x2208, 0x3333);
        start(c, 0x7FFFF8, 0x2200, 4, false, false);
        EXPECT_EQ(c.r16(0x2200), 0x1111u);
        EXPECT_EQ(c.r16(0x2204), 0x2222u);
        EXPECT_EQ(c.r16(0x2208), 0x3333u);
        // The end of the transfer is still signalled when it was cut short.
        EXPECT_EQ(c.r16(0x28B8) & 0x10u, 0x10u);
    }
    {
        // Registers to wave into the last two words.
        Chip c;
        c.w16(0x2200, 0xAAAA);
        c.w16(0x2204, 0xBBBB);
        start(c, 0x7FFFF8, 0x2200, 4, true, false);
        EXPECT_EQ(get32(c, 0x7FFFF8), 0xAAAAu);
        EXPECT_EQ(get32(c, 0x7FFFFC), 0xBBBBu);
        // The address does not wrap to the start of wave memory.
        EXPECT_EQ(get32(c, 0), 0u);
    }
    {
        // Zero fill of registers across the top of the window wraps to offset 0.
        Chip c;
        c.w16(0x7FF8, 0x1234);
        c.w16(0x7FFC, 0x5678);
        c.w16(0x0004, 0x9ABC);
        c.w16(0x0008, 0x0042);
        // Three words from 0x7FF8 cover 0x7FF8, 0x7FFC and 0x0000. Offset 0x0004 is the first one
        // beyond and must keep its value.
        start(c, 0, 0x7FF8, 3, false, true);
        EXPECT_EQ(c.r16(0x7FF8), 0u);
        EXPECT_EQ(c.r16(0x7FFC), 0u);
        EXPECT_EQ(c.r16(0x0000), 0u);
        EXPECT_EQ(c.r16(0x0004), 0x9ABCu);
        EXPECT_EQ(c.r16(0x0008), 0x0042u);
        EXPECT_EQ(c->voices[0].start, 0x9ABCu);
    }
    {
        // Address bits 22-16 from 0x2880.
        Chip c;
        put32(c, 0x7F1230, 0x4321);
        start(c, 0x7F1230, 0x2300, 1, false, false);
        EXPECT_EQ(c.r16(0x2300), 0x4321u);
    }
    {
        // The ARM programs and starts a transfer through its bus.
        Chip c;
        put32(c, 0x3000, 0x0777);
        // The same registers seen from the ARM's side, at 0x800000 plus the offset. 0x2880 is not
        // written, so the upper address bits are 0 from reset.
        c->write16(0x802884, 0x3000);
        c->write16(0x802888, 0x2400);
        c->write32(0x80288C, (1 << 2) | 1);
        EXPECT_EQ(c.r16(0x2400), 0x0777u);
        // The start bit reads 0 again right after the write, and the ARM's own pending word shows
        // the end of the transfer.
        EXPECT_EQ(c.r16(0x288C) & 1u, 0u);
        EXPECT_EQ(c.r16(0x28A0) & 0x10u, 0x10u);
    }
}

}  // namespace
