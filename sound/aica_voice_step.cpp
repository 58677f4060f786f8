// One sample of a voice: the output stage's inputs (interpolation, the
// filter's coefficients, the envelope's attenuation), envelopes, pitch with
// its loop rules and the LFO; and the decoding of the voice's samples. The
// output stage itself runs over all voices at once (aica_mix.cpp).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sound/aica.h"
#include "sound/aica_tables.h"

namespace naomi2 {

static_assert(std::endian::native == std::endian::little, "wave and register words are read as host words");

namespace {

// One ADPCM nibble applied to (sample, step).
inline void adpcm_decode(uint32_t nibble, int32_t sample, int32_t step, int32_t& out_sample, int32_t& out_step) {
    int32_t d = std::min<int32_t>(0x7FFF, (aica::adpcm_mult[nibble & 7] * step) >> 3);
    int32_t s = (nibble & 8) ? sample - d : sample + d;
    out_sample = std::clamp(s, -0x8000, 0x7FFF);
    out_step = std::clamp((step * aica::adpcm_scale[nibble & 7]) >> 8, 127, 0x6000);
}

}  // namespace

void Aica::filter_coefficients(int n, uint32_t cutoff, int32_t q_coef) {
    VoiceLanes& l = lanes_;
    const int64_t e = (cutoff >> 25) & 0xF;
    const int64_t m = (cutoff >> 16) & 0x1FF;
    const int64_t b = 0x200 + m;
    const int64_t f = b << (e + 5);
    const int64_t g = ((b << (2 * e)) * ((m + 511) >> 3)) >> 17;
    const int64_t q = (static_cast<int64_t>(q_coef) * f) / 4096;
    l.filter_key[n] = Aica::filter_key(cutoff, q_coef);
    l.residual_mask[n] = e == 0 ? 0 : -1;
    l.c1[n] = (int64_t{1} << 31) - f - g - q;
    l.c2[n] = f + q - (int64_t{1} << 30);
    l.g[n] = g;
}

namespace {

// Exact floor(n / d) for n < 2^48 by a multiply, the divider built for d.
void attack_divider(Aica::AttackDivider& a, uint32_t d) {
    const uint32_t l = d == 1 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(d - 1));
    a.divisor = d;
    a.shift = 48 + l;
    a.magic = static_cast<uint64_t>(((static_cast<unsigned __int128>(1) << a.shift) + d - 1) / d);
}

// The nibble of ADPCM position k.
inline uint32_t adpcm_nibble(const uint8_t* w, uint32_t m, uint32_t start, uint32_t k) {
    // Shifted rather than chosen: the nibble's side alternates, which a
    // branch would mispredict.
    return (w[(start + k / 2) & m] >> ((k & 1) * 4)) & 0xF;
}

// min(255, h + att) for the left, right and send attenuations (each at
// most 0xFFFF, h at most 0x20FF): one vector sum, bounded by a saturating
// narrowing and a minimum.
[[gnu::always_inline]] inline void level_indices(const Aica::Voice& v, int32_t h, uint32_t index[3]) {
#if defined(__SSE2__)
    static_assert(offsetof(Aica::Voice, att_right) == offsetof(Aica::Voice, att_left) + 4 &&
                  offsetof(Aica::Voice, att_send) == offsetof(Aica::Voice, att_left) + 8);
    const __m128i att = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v.att_left));
    const __m128i sum = _mm_add_epi32(att, _mm_set1_epi32(h));
    const __m128i bounded = _mm_min_epi16(_mm_packs_epi32(sum, sum), _mm_set1_epi16(255));
    index[0] = static_cast<uint32_t>(_mm_extract_epi16(bounded, 0));
    index[1] = static_cast<uint32_t>(_mm_extract_epi16(bounded, 1));
    index[2] = static_cast<uint32_t>(_mm_extract_epi16(bounded, 2));
#else
    index[0] = static_cast<uint32_t>(std::min(255, h + v.att_left));
    index[1] = static_cast<uint32_t>(std::min(255, h + v.att_right));
    index[2] = static_cast<uint32_t>(std::min(255, h + v.att_send));
#endif
}

inline void lfo_step(Aica::Voice& v, const aica::Tables& t) {
    if (--v.lfo_count > 0) return;
    v.lfo_count = v.lfo_period;
    v.lfo_phase = static_cast<uint8_t>(v.lfo_phase + 1);
    v.am = static_cast<uint8_t>(aica::lfo_wave(v.am_wave, v.lfo_phase) >> (v.am_shift & 15));
    v.pm_mult = t.pitch_lfo[v.pm_depth & 7][aica::lfo_wave(v.pm_wave, v.lfo_phase)];
}

}  // namespace

[[gnu::always_inline]] inline void Aica::keep_input(const Voice& v, int n, int32_t sample, int32_t h) {
    lanes_.input[n] = sample;
    // The level factors change only with the envelope's attenuation (the
    // static ones clear the key when they change), which moves far slower
    // than the samples.
    if (h == lanes_.level_key[n]) [[likely]]
        return;
    const aica::Tables& t = *tables_;
    uint32_t index[3];
    level_indices(v, h, index);
    lanes_.level[0][n] = t.level[index[0]];
    lanes_.level[1][n] = t.level[index[1]];
    lanes_.level[2][n] = t.level[index[2]];
    lanes_.level_key[n] = h;
}

void Aica::stop_voice(Voice& v, int n) {
    v.active = 0;
    active_mask &= ~(1ull << n);
    inactive_voices_ |= 1ull << n;
    v.eg_state = EG_RELEASE;
    set_reg16(static_cast<uint32_t>(n) * 0x80, reg16(static_cast<uint32_t>(n) * 0x80) & ~0x4000u);
    v.level = LEVEL_SILENT;
    v.position = 0;
}

// One function for every format and filter setting, chosen by branches
// that each class loop takes the same way for all its voices: one copy of
// the step's code in the instruction cache instead of ten.
[[gnu::noinline]] void Aica::voice_step(Voice& __restrict v, int n, uint32_t format, bool filter) {
    const aica::Tables& t = *tables_;
    const bool adpcm = format == FMT_ADPCM || format == FMT_ADPCM_STREAM;
    const uint32_t base = static_cast<uint32_t>(n) * 0x80;

    // The output stage's inputs, taken before the step moves the state.
    const int32_t f = static_cast<int32_t>(v.fraction);
    const int32_t s = ((((0x400 - f) * v.sample) >> 10) + ((f * v.next_sample) >> 10)) * 16;
    if (filter) {
        if (lanes_.filter_key[n] != filter_key(v.cutoff, v.q_coef)) filter_coefficients(n, v.cutoff, v.q_coef);
    }
    // The envelope's part of the attenuation needs no bound of its own:
    // the three attenuations are never negative, so min(255, h + att)
    // clamps both at once.
    const int32_t h = (regs[base + 0x28] & 0x40) ? 0 : (v.level >> 18) + v.am;
    // Kept at once (the lanes are not the voice's record), so that neither
    // value stays live through the step.
    keep_input(v, n, s, h);

    switch (v.eg_state) {
    case EG_ATTACK:
        if (v.attack_rate != 0) {
            AttackDivider& d = attack_dividers_[n];
            const uint32_t rate = static_cast<uint32_t>(v.attack_rate);
            if (d.divisor != rate) attack_divider(d, rate);
            const uint64_t num = static_cast<uint64_t>(static_cast<uint32_t>(v.level)) << 16;
            const uint64_t quotient = static_cast<uint64_t>((static_cast<unsigned __int128>(num) * d.magic) >> d.shift);
            const int64_t next = static_cast<int64_t>(v.level) - 1 - static_cast<int64_t>(quotient);
            if (next <= 0xFFFF) {
                v.level = 0;
                if (!(regs[base + 0x15] & 0x40)) v.eg_state = EG_DECAY1;
            } else {
                v.level = static_cast<int32_t>(next);
            }
        }
        break;
    case EG_DECAY1:
        v.level += v.decay1_rate;
        if ((v.level >> 16) >= v.decay_level) v.eg_state = EG_DECAY2;
        break;
    case EG_DECAY2:
        v.level += v.decay2_rate;
        if (v.level >= LEVEL_SILENT) {
            v.level = LEVEL_SILENT;
            v.eg_state = EG_RELEASE;
            set_reg16(base, reg16(base) & ~0x4000u);
        }
        break;
    default:
        v.level += v.release_rate;
        if (v.level >= LEVEL_SILENT) {
            stop_voice(v, n);
            return;
        }
        break;
    }

    if (filter) {
        // A cutoff at its target (the filter envelope's sustain) leaves only
        // the state check.
        uint16_t flv;
        std::memcpy(&flv, regs + ((base + 0x30 + 4u * v.feg_state) & 0x7FFE), 2);
        const uint32_t target = (static_cast<uint32_t>(flv) & 0x1FFF) << 16;
        uint32_t cutoff = v.cutoff;
        if (cutoff != target) {
            // A clamped step, no branch: voices move their cutoffs both
            // ways, in no order a guess follows. Within the rate of the
            // target the step lands on it; no sum leaves 32 bits.
            const int64_t rate = v.feg_rates[v.feg_state & 3] & 0xFFFFFFFFll;
            const int64_t diff = static_cast<int64_t>(target) - static_cast<int64_t>(cutoff);
            cutoff = static_cast<uint32_t>(cutoff + std::clamp(diff, -rate, rate));
            v.cutoff = cutoff;
        }
        if (cutoff == target && v.feg_state < 2) v.feg_state += 1;
    }

    const uint32_t adv = (static_cast<uint32_t>(v.pm_mult * static_cast<int32_t>(v.step)) >> 10) + v.fraction;
    v.fraction = adv & 0x3FF;
    const uint32_t count = adv >> 10;
    if (!adpcm) {
        if (v.position + count < v.loop_end) {
            // Every step stays before the loop end: only the last position
            // is read. No step at all is taken here too, the samples read
            // and dropped, as slow voices step in no pattern a guess follows.
            if (v.loop_link) [[unlikely]] {
                if (count && v.eg_state == EG_ATTACK && v.position + count >= v.loop_start) v.eg_state = EG_DECAY1;
            }
            v.position += count;
            if (format == FMT_PCM16)
                read_samples_if<FMT_PCM16>(v, v.position, count != 0);
            else if (format == FMT_PCM8)
                read_samples_if<FMT_PCM8>(v, v.position, count != 0);
            else
                read_samples_if<FMT_NOISE>(v, v.position, count != 0);
            lfo_step(v, t);
            return;
        }
    }
    if (count) {
        const uint32_t end = format == FMT_ADPCM_STREAM ? v.loop_end4 : v.loop_end;
        const uint32_t p = v.position + 1;
        const uint64_t last = static_cast<uint64_t>(v.position) + count;
        if (adpcm && wave && last + 1 < end && !(v.loop_start > v.position && v.loop_start <= last + 1)) {
            // ADPCM steps with none of them, nor the position after them, at
            // a loop edge: no saved state is taken or restored and nothing
            // wraps, so this is the loop below with its checks settled.
            if (v.loop_link && v.eg_state == EG_ATTACK && last >= v.loop_start) v.eg_state = EG_DECAY1;
            int32_t sample = v.sample, step = v.adpcm_step, next, unused;
            for (uint32_t k = p; k <= last; ++k) {
                int32_t decoded, scaled;
                adpcm_decode(adpcm_nibble(wave, wave_mask, v.start, k), sample, step, decoded, scaled);
                sample = decoded;
                step = scaled;
            }
            v.position = static_cast<uint32_t>(last);
            adpcm_decode(adpcm_nibble(wave, wave_mask, v.start, v.position + 1), sample, step, next, unused);
            v.sample = sample;
            v.adpcm_step = step;
            v.next_sample = next;
        } else if (!adpcm && v.position + count < end) {
            // Every step stays before the loop end: only the last position is decoded.
            if (v.loop_link && v.eg_state == EG_ATTACK && v.position + count >= v.loop_start) v.eg_state = EG_DECAY1;
            v.position += count;
            decode_as(v, format, v.position, true);
        } else {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t p = v.position + 1;
                if (v.loop_link && v.eg_state == EG_ATTACK && p >= v.loop_start) v.eg_state = EG_DECAY1;
                if (p < end) {
                    v.position = p;
                } else if (v.loop_start > end) {
                    if (p < v.loop_start) {
                        v.position = p;
                    } else {
                        // A voice that stops while advancing still takes this
                        // sample's LFO step: the phase carries into a key-on
                        // without LFORE.
                        v.looped = 1;
                        stop_voice(v, n);
                        break;
                    }
                } else {
                    v.looped = 1;
                    if (!v.loop) {
                        stop_voice(v, n);
                        break;
                    }
                    v.position = v.loop_start;
                }
                if (adpcm || i + 1 == count) decode_as(v, format, v.position, i + 1 == count);
            }
        }
    }

    lfo_step(v, t);
}

void Aica::classify_voice(int n) {
    const Voice& v = voices[n];
    const uint64_t bit = 1ull << n;
    for (uint64_t& c : voice_classes_) c &= ~bit;
    const uint32_t filter = v.filter_on ? 1 : 0;
    // A format above 4 (never derived, only loaded) runs as filtered noise.
    voice_classes_[std::min<uint32_t>(v.format * 2u + filter, 9)] |= bit;
    filter_voices_ = (filter_voices_ & ~bit) | (static_cast<uint64_t>(filter) << n);
}

template <int Format, bool Filter>
[[gnu::always_inline]] inline void Aica::run_voice_class(uint64_t mask) {
    for (; mask; mask &= mask - 1) {
        const int n = __builtin_ctzll(mask);
        voice_step(voices[n], n, Format, Filter);
    }
}

void Aica::run_voices(int32_t sums[4]) {
    // Each class of format and filter runs its own loop: no jump through a
    // table per voice, and the step's branches on the class go the same way
    // all through a loop. Voices never touch each other's state, so the
    // order they run in changes nothing.
    const uint64_t stepped = active_mask & ~inactive_voices_;
    const uint64_t* const c = voice_classes_;
    run_voice_class<FMT_PCM16, false>(stepped & c[0]);
    run_voice_class<FMT_PCM16, true>(stepped & c[1]);
    run_voice_class<FMT_PCM8, false>(stepped & c[2]);
    run_voice_class<FMT_PCM8, true>(stepped & c[3]);
    run_voice_class<FMT_ADPCM, false>(stepped & c[4]);
    run_voice_class<FMT_ADPCM, true>(stepped & c[5]);
    run_voice_class<FMT_ADPCM_STREAM, false>(stepped & c[6]);
    run_voice_class<FMT_ADPCM_STREAM, true>(stepped & c[7]);
    run_voice_class<FMT_NOISE, false>(stepped & c[8]);
    run_voice_class<FMT_NOISE, true>(stepped & c[9]);
    uint64_t music = 0;
    if (music_threshold != 0) {
        for (uint64_t mask = stepped; mask; mask &= mask - 1) {
            const int n = __builtin_ctzll(mask);
            if (voices[n].start >= music_threshold) music |= 1ull << n;
        }
    }
    lanes_.stepped = stepped;
    lanes_.filtered = stepped & filter_voices_;
    lanes_.music = music;
    if (stepped) mix_voices(sums);
}

template <int Format>
[[gnu::always_inline]] inline void Aica::decode_at(Voice& v, uint32_t p, bool last) {
    const uint8_t* w = wave;
    if (!w) {
        v.sample = v.next_sample = 0;
        return;
    }
    const uint32_t end = Format == FMT_ADPCM_STREAM ? v.loop_end4 : v.loop_end;
    uint32_t p2 = p + 1;
    if (p + 1 >= end && v.loop_start < end) p2 = v.loop_start;
    const uint32_t m = wave_mask;
    if constexpr (Format == FMT_PCM16) {
        const uint32_t a = (v.start + 2 * p) & (m & ~1u);
        const uint32_t b = (v.start + 2 * p2) & (m & ~1u);
        // Little-endian words at even addresses, read as host words.
        int16_t first, second;
        std::memcpy(&first, w + a, 2);
        std::memcpy(&second, w + b, 2);
        v.sample = first;
        v.next_sample = second;
    } else if constexpr (Format == FMT_PCM8) {
        v.sample = static_cast<int8_t>(w[(v.start + p) & m]) * 256;
        v.next_sample = static_cast<int8_t>(w[(v.start + p2) & m]) * 256;
    } else if constexpr (Format == FMT_NOISE) {
        const uint32_t s1 = static_cast<uint32_t>(v.noise) * 1103515245u + 12345u;
        const uint32_t s2 = s1 * 1103515245u + 12345u;
        v.sample = static_cast<int32_t>(s1) >> 16;
        v.next_sample = static_cast<int32_t>(s2) >> 16;
        v.noise = static_cast<int32_t>(s2);
    } else {
        if (p == v.loop_start) {
            if (!v.saved) {
                v.saved = 1;
                v.saved_step = v.adpcm_step;
                v.saved_sample = v.sample;
            } else if (Format == FMT_ADPCM) {
                // The loop restarts with the state of its first pass.
                v.adpcm_step = v.saved_step;
                v.sample = v.saved_sample;
            }
        }
        int32_t s, step;
        adpcm_decode(adpcm_nibble(w, m, v.start, p), v.sample, v.adpcm_step, s, step);
        v.adpcm_step = step;
        int32_t next = 0;
        if (last) {
            int32_t from_sample = s, from_step = step;
            if (Format == FMT_ADPCM && p2 == v.loop_start && v.saved) {
                from_sample = v.saved_sample;
                from_step = v.saved_step;
            }
            int32_t unused;
            adpcm_decode(adpcm_nibble(w, m, v.start, p2), from_sample, from_step, next, unused);
        }
        v.sample = s;
        v.next_sample = next;
    }
}

template <int Format>
[[gnu::always_inline]] inline void Aica::read_samples_if(Voice& v, uint32_t p, bool take) {
    static_assert(Format == FMT_PCM16 || Format == FMT_PCM8 || Format == FMT_NOISE);
    const uint8_t* w = wave;
    if (!w) {
        if (take) v.sample = v.next_sample = 0;
        return;
    }
    uint32_t p2 = p + 1;
    if (p + 1 >= v.loop_end && v.loop_start < v.loop_end) p2 = v.loop_start;
    const uint32_t m = wave_mask;
    int32_t first, second, noise = v.noise;
    if constexpr (Format == FMT_PCM16) {
        int16_t a, b;
        std::memcpy(&a, w + ((v.start + 2 * p) & (m & ~1u)), 2);
        std::memcpy(&b, w + ((v.start + 2 * p2) & (m & ~1u)), 2);
        first = a;
        second = b;
    } else if constexpr (Format == FMT_PCM8) {
        first = static_cast<int8_t>(w[(v.start + p) & m]) * 256;
        second = static_cast<int8_t>(w[(v.start + p2) & m]) * 256;
    } else {
        const uint32_t s1 = static_cast<uint32_t>(v.noise) * 1103515245u + 12345u;
        const uint32_t s2 = s1 * 1103515245u + 12345u;
        first = static_cast<int32_t>(s1) >> 16;
        second = static_cast<int32_t>(s2) >> 16;
        noise = static_cast<int32_t>(s2);
    }
    // Masks, not a branch: whether the voice stepped follows no pattern.
    const int32_t keep = take ? 0 : -1;
    v.sample = (first & ~keep) | (v.sample & keep);
    v.next_sample = (second & ~keep) | (v.next_sample & keep);
    v.noise = (noise & ~keep) | (v.noise & keep);
}

void Aica::decode_as(Voice& v, uint32_t format, uint32_t p, bool last) {
    switch (format) {
    case FMT_PCM16: decode_at<FMT_PCM16>(v, p, last); break;
    case FMT_PCM8: decode_at<FMT_PCM8>(v, p, last); break;
    case FMT_ADPCM: decode_at<FMT_ADPCM>(v, p, last); break;
    case FMT_ADPCM_STREAM: decode_at<FMT_ADPCM_STREAM>(v, p, last); break;
    default: decode_at<FMT_NOISE>(v, p, last); break;
    }
}

void Aica::fetch_samples(Voice& v, uint32_t p, bool last) {
    switch (v.format) {
    case FMT_PCM16:
        if (last) decode_at<FMT_PCM16>(v, p, true);
        break;
    case FMT_PCM8:
        if (last) decode_at<FMT_PCM8>(v, p, true);
        break;
    case FMT_ADPCM: decode_at<FMT_ADPCM>(v, p, last); break;
    case FMT_ADPCM_STREAM: decode_at<FMT_ADPCM_STREAM>(v, p, last); break;
    default:
        if (last) decode_at<FMT_NOISE>(v, p, true);
        break;
    }
}

}  // namespace naomi2
