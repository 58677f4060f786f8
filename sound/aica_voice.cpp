// Voice set-up from the voice registers: key on and off, pitch, envelope
// rates, filter, LFO and levels.
#include <algorithm>

#include "sound/aica.h"
#include "sound/aica_tables.h"

namespace naomi2 {

namespace {

// Voice register blocks lie 0x80 bytes apart, so offset 0x18 of voice 2 is read at 0x118.
uint32_t voice_reg(const Aica& a, int n, uint32_t o) { return a.reg16(static_cast<uint32_t>(n) * 0x80 + o); }

// Key rate scaling: the effective rate of a 5-bit rate R for this pitch.
int effective_rate(uint32_t rate, uint32_t r14, uint32_t r18) {
    const int krs = static_cast<int>((r14 >> 10) & 0xF);
    int e;
    // A scaling field of 15 turns scaling off: the pitch has no effect and rate 31 gives 62.
    if (krs == 15) {
        e = 2 * static_cast<int>(rate);
    } else {
        // The octave is a signed 4-bit number; the XOR with 8 below maps -8..7 to 0..15.
        const int oct = static_cast<int>((r18 >> 11) & 0xF);
        const int fns9 = static_cast<int>((r18 >> 9) & 1);
        // The floor of 16 cancels the -16, so a low pitch never slows the rate below twice its
        // field. Rate 10 at octave 2 with scaling 3 gives 20 - 16 + 0 + 26 = 30.
        e = 2 * static_cast<int>(rate) - 16 + fns9 + std::max(16, 2 * ((oct ^ 8) + krs));
    }
    return std::clamp(e, 0, 63);
}

}  // namespace

void Aica::key_on(int n) {
    Voice& v = voices[n];
    v.active = 1;
    active_mask |= 1ull << n;
    // run_voices steps a voice only when it is set in active_mask and clear here.
    inactive_voices_ &= ~(1ull << n);
    v.eg_state = EG_ATTACK;
    // The attack works downwards from here to 0; in the attenuation this counts as 0x2800000 >> 18
    // = 160.
    v.level = 0x2800000;
    v.feg_state = 0;
    v.cutoff = (voice_reg(*this, n, 0x2C) & 0x1FFF) << 16;
    // The live filter state is in the lanes; voice_record fills the record's.
    lanes_.y1[n] = lanes_.y2[n] = lanes_.residual[n] = 0;
    v.position = v.fraction = 0;
    v.looped = 0;
    // The decoder state must be reset before the fetch below, which decodes position 0 from it
    // and, if the loop starts there, saves it.
    v.adpcm_step = 127;
    v.sample = 0;
    v.saved_step = v.saved_sample = 0;
    v.saved = 0;
    fetch_samples(v, 0, true);
}

// The voice stays active and keeps sounding until voice_step sees the release reach LEVEL_SILENT
// and stops it.
void Aica::key_off(int n) {
    voices[n].eg_state = EG_RELEASE;
    voices[n].feg_state = 3;
}

// The step has 10 fraction bits: 0x400 advances one sample per output sample. Octave 15 means -1,
// so 0x400 becomes 0x200, half speed.
void Aica::set_pitch(int n) {
    const uint32_t r18 = voice_reg(*this, n, 0x18);
    const uint32_t f = (r18 & 0x3FF) | 0x400;
    const uint32_t oct = (r18 >> 11) & 0xF;
    voices[n].step = (oct & 8) ? f >> (16 - oct) : f << oct;
}

void Aica::set_envelope_rates(int n) {
    Voice& v = voices[n];
    const aica::Tables& t = aica::tables();
    const uint32_t r10 = voice_reg(*this, n, 0x10);
    const uint32_t r14 = voice_reg(*this, n, 0x14);
    const uint32_t r18 = voice_reg(*this, n, 0x18);
    v.attack_rate = t.attack[effective_rate(r10 & 0x1F, r14, r18)];
    v.decay1_rate = t.decay[effective_rate((r10 >> 6) & 0x1F, r14, r18)];
    v.decay2_rate = t.decay[effective_rate((r10 >> 11) & 0x1F, r14, r18)];
    v.release_rate = t.decay[effective_rate(r14 & 0x1F, r14, r18)];
    // Left in place at bits 5-9, because voice_step compares it with level >> 16.
    v.decay_level = static_cast<int32_t>(r14 & 0x3E0);
}

void Aica::set_filter(int n) {
    Voice& v = voices[n];
    const uint32_t r28 = voice_reg(*this, n, 0x28);
    const uint32_t q = r28 & 0x1F;
    // With this q and all five cutoff values at 0x1FF8 or above, the filter is bypassed.
    bool open = q == 4;
    for (uint32_t o = 0x2C; o <= 0x3C; o += 4)
        if ((voice_reg(*this, n, o) & 0x1FF8) != 0x1FF8) open = false;
    if ((r28 & 0x20) || open) {
        v.filter_on = 0;
        // classify_voice reads filter_on, so it has to follow the assignment.
        classify_voice(n);
        return;
    }
    v.filter_on = 1;
    classify_voice(n);
    v.q_coef = aica::q_table[q];
    const aica::Tables& t = aica::tables();
    const uint32_t r14 = voice_reg(*this, n, 0x14);
    const uint32_t r18 = voice_reg(*this, n, 0x18);
    const uint32_t r40 = voice_reg(*this, n, 0x40);
    const uint32_t r44 = voice_reg(*this, n, 0x44);
    v.feg_rates[0] = t.decay[effective_rate((r40 >> 8) & 0x1F, r14, r18)];
    v.feg_rates[1] = t.decay[effective_rate(r40 & 0x1F, r14, r18)];
    v.feg_rates[2] = t.decay[effective_rate((r44 >> 8) & 0x1F, r14, r18)];
    v.feg_rates[3] = t.decay[effective_rate(r44 & 0x1F, r14, r18)];
}

void Aica::set_lfo(int n) {
    Voice& v = voices[n];
    const uint32_t r = voice_reg(*this, n, 0x1C);
    const uint32_t lfof = (r >> 10) & 0x1F;
    v.am_wave = (r >> 3) & 3;
    v.pm_wave = (r >> 8) & 3;
    v.pm_depth = (r >> 5) & 7;
    v.am_shift = static_cast<uint8_t>(8 - (r & 7));
    // Otherwise the period runs from 512 + 512 - 4 = 1020 samples at field 0 to 1 + 4 - 4 = 1 at
    // field 31.
    if (v.am_wave == 3 && v.pm_wave == 3)
        v.lfo_period = 1;
    else
        v.lfo_period = static_cast<int32_t>(((4 - (lfof & 3)) << (7 - (lfof >> 2))) + 4 * (128 >> (lfof >> 2)) - 4);
    v.lfo_count = v.lfo_period;
    if (r & 0x8000) v.lfo_phase = 0;
    // Worked out here because lfo_step refreshes both values only when the countdown runs out.
    v.am = static_cast<uint8_t>(aica::lfo_wave(v.am_wave, v.lfo_phase) >> v.am_shift);
    v.pm_mult = aica::tables().pitch_lfo[v.pm_depth][aica::lfo_wave(v.pm_wave, v.lfo_phase)];
}

void Aica::set_levels(int n) {
    Voice& v = voices[n];
    const uint32_t r20 = voice_reg(*this, n, 0x20);
    const uint32_t r24 = voice_reg(*this, n, 0x24);
    const uint32_t r28 = voice_reg(*this, n, 0x28);
    const int32_t tl = (r28 & 0x40) ? 0 : static_cast<int32_t>(r28 >> 8);
    const int32_t d = aica::att16[(r24 >> 8) & 0xF] + tl;
    const int32_t p = aica::att16[~r24 & 0xF];
    // Bit 4 picks the side that takes the extra pan attenuation; the other keeps d.
    if (!(r24 & 0x10)) {
        v.att_left = d + p;
        v.att_right = d;
    } else {
        v.att_left = d;
        v.att_right = d + p;
    }
    v.att_send = aica::att16[(r20 >> 4) & 0xF] + tl;
    // Forces keep_input to look the level factors up again even if the envelope's attenuation has
    // not moved.
    lanes_.level_key[n] = NO_LEVELS;
}

}  // namespace naomi2
