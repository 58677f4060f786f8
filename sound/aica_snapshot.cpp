// The sound chip's record in a board snapshot: the ARM7, the voices, the
// effect DSP, the register image, the clock, the output stage, the timers
// and the ARM's interrupt state. The DSP's step list is derived from the
// register image and rebuilt from it after a load.
#include <cstring>

#include "sound/sound_snapshot.h"
#include "sound/aica.h"

namespace naomi2::snap {

namespace {

// Bounds of the voice fields that act as indices, shifts or loop counts;
// each is the widest value the register decoding produces.
constexpr uint32_t kMaxStep = 0x7FFu << 7;      // F_NS with OCT 7
constexpr int32_t kMaxPitchMult = 2048;         // 1024 = 1.0, one octave up
constexpr int32_t kMaxAttenuation = 0xFFFF;
constexpr int32_t kMaxLfoPeriod = 0x10000;

bool voice_in_range(const Aica::Voice& v) {
    return v.format <= Aica::FMT_NOISE && v.eg_state <= Aica::EG_RELEASE && v.feg_state <= 3 &&
           v.send_slot <= 15 && v.fraction <= 0x3FF && v.step <= kMaxStep && v.pm_mult >= 0 &&
           v.pm_mult <= kMaxPitchMult && v.pm_depth <= 7 && v.am_wave <= 3 && v.pm_wave <= 3 &&
           v.am_shift <= 8 && v.level >= 0 && v.att_left >= 0 && v.att_left <= kMaxAttenuation &&
           v.att_right >= 0 && v.att_right <= kMaxAttenuation && v.att_send >= 0 &&
           v.att_send <= kMaxAttenuation && v.lfo_period >= 0 && v.lfo_period <= kMaxLfoPeriod &&
           v.lfo_count >= 0 && v.lfo_count <= kMaxLfoPeriod && v.active <= 1 && v.filter_on <= 1;
}

bool ring_mask_valid(uint32_t m) { return m == 0x1FFF || m == 0x3FFF || m == 0x7FFF || m == 0xFFFF; }

bool timer_valid(const Aica::Timer& t) {
    return t.period >= 1 && t.period <= 128 && (t.period & (t.period - 1)) == 0 && t.countdown >= 1 &&
           t.countdown <= t.period;
}

}  // namespace

void save_aica(Writer& w, const Aica& a) {
    save_arm7(w, a.arm);
    for (int n = 0; n < Aica::VOICE_COUNT; ++n) w.value(a.voice_record(n));
    w.value(a.active_mask);
    w.value(a.dsp);
    w.value(a.regs);
    w.value(a.clock);
    w.value(a.sample_count);
    w.value(a.last_left);
    w.value(a.last_right);
    w.value(uint32_t{a.video_mode});
    w.value(uint32_t{a.arm_reset});
    w.value(uint32_t{a.clock_write_enable});
    for (const Aica::Timer& t : a.timers) {
        w.value(t.countdown);
        w.value(t.period);
    }
    w.flag(a.irq_requested);
    w.value(a.irq_requested_level);
    w.value(a.irq_latched_level);
    w.value(a.irq_ack_word);
}

bool load_aica(Reader& r, Aica& a) {
    if (!load_arm7(r, a.arm)) return false;
    for (Aica::Voice& v : a.voices) {
        Aica::Voice t;
        if (!r.value(t)) return false;
        if (!voice_in_range(t)) return r.fail();
        v = t;
    }
    a.voice_records_loaded();
    if (!r.value(a.active_mask)) return false;

    Aica::Dsp d;
    if (!r.value(d)) return false;
    if (!ring_mask_valid(d.ring_mask) || d.empty > 1 || d.changed > 1) return r.fail();
    a.dsp = d;

    if (!r.value(a.regs) || !r.value(a.clock) || !r.value(a.sample_count) || !r.value(a.last_left) ||
        !r.value(a.last_right))
        return false;
    // The step list is derived from the program in the register image. A
    // list marked changed is stale anyway and is rebuilt before its first
    // use, so it stays as loaded and the next save writes the same bytes.
    if (!a.dsp.changed) a.dsp_rebuild();

    uint32_t video_mode = 0;
    if (!r.ranged(video_mode, 0u, 0xFFu)) return false;
    a.video_mode = static_cast<uint8_t>(video_mode);
    uint32_t bit = 0;
    if (!r.ranged(bit, 0u, 1u)) return false;
    a.arm_reset = static_cast<uint8_t>(bit);
    if (!r.ranged(bit, 0u, 1u)) return false;
    a.clock_write_enable = static_cast<uint8_t>(bit);
    for (Aica::Timer& t : a.timers) {
        Aica::Timer v;
        if (!r.value(v.countdown) || !r.value(v.period)) return false;
        if (!timer_valid(v)) return r.fail();
        t = v;
    }
    return r.flag(a.irq_requested) && r.ranged(a.irq_requested_level, 0u, 7u) &&
           r.ranged(a.irq_latched_level, 0u, 7u) && r.value(a.irq_ack_word);
}

}  // namespace naomi2::snap
