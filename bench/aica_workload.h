#pragma once
// The sound workload of the benchmarks: voices of mixed formats with
// filters and LFOs, and a 128-step effect program with ring-buffer access.
// Voice n plays random wave data from 0x100000 + n x 0x10000 (fill that
// region first); the ring buffer sits at 2 MB.
#include <cstdint>
#include <random>

#include "sound/aica.h"

namespace bench {

// `sustain` holds every voice at its decay level for ever (no decay rates),
// for runs longer than the envelopes would last.
inline void set_up_voices(naomi2::Aica& a, std::mt19937& rng, int count, bool sustain) {
    for (int n = 0; n < count; ++n) {
        const uint32_t base = static_cast<uint32_t>(n) * 0x80;
        const uint32_t format = static_cast<uint32_t>(n) % 5;  // 16-bit, 8-bit, ADPCM, stream, noise
        const uint32_t start = 0x100000 + static_cast<uint32_t>(n) * 0x10000;
        auto w = [&](uint32_t o, uint32_t v) { a.write_register(base + o, v); };
        w(0x04, start & 0xFFFF);
        w(0x08, 0x100);
        w(0x0C, 0x7000);
        if (sustain) {
            w(0x10, 20);                             // attack, then no decay
            w(0x14, (15 << 10) | (2 << 5) | 10);     // KRS off, DL 2, RR 10
        } else {
            w(0x10, 20 | (2 << 6) | (1 << 11));      // slow attack, slow decays
            w(0x14, (4 << 10) | (2 << 5) | 10);      // KRS 4, DL 2, RR 10
        }
        w(0x18, ((n & 1) ? 0x7800 : 0) | (rng() & 0x3FF));  // OCT -1 or 0: 0.5 to 2 samples a step
        w(0x1C, (12 << 10) | ((n & 3) << 8) | (3 << 5) | (((n >> 2) & 3) << 3) | 3);
        w(0x20, 0x80 | (n & 15));                    // send to MIXS
        w(0x24, 0x0C00 | (rng() & 0x1F));
        w(0x28, (0x10 << 8) | (n % 16 + 4));         // TL 16, filter on with Q
        for (uint32_t o = 0x2C; o <= 0x3C; o += 4) w(o, 0x0800 + (rng() & 0xFFF));
        w(0x40, (12 << 8) | 8);
        w(0x44, (6 << 8) | 4);
        const uint32_t pcms = format == 4 ? 0 : format;
        w(0x00, 0xC000 | (format == 4 ? 0x400 : 0) | 0x200 | (pcms << 7) | (start >> 16));
    }
}

inline void set_up_dsp(naomi2::Aica& a, std::mt19937& rng, bool no_memory) {
    for (uint32_t s = 0; s < 128; ++s) {
        uint32_t w2 = rng() & 0xFFFF & ~0x8000u;  // ring accesses, not TABLE
        if (s & 1) w2 |= (s & 2) ? 0x2000 : 0x4000;
        if (no_memory) w2 &= ~0x6000u;
        a.write_register(0x3400 + 16 * s, rng() & 0xFFFF);
        a.write_register(0x3404 + 16 * s, rng() & 0xFFFF);
        a.write_register(0x3408 + 16 * s, w2);
        a.write_register(0x340C + 16 * s, rng() & 0xFF80);
        a.write_register(0x3000 + 4 * s, rng() & 0xFFFF);
    }
    for (uint32_t n = 0; n < 64; ++n) a.write_register(0x3200 + 4 * n, rng() & 0xFFFF);
    a.write_register(0x2804, (1 << 13) | 0x400);  // 16K words at 2 MB
    for (uint32_t i = 0; i < 16; ++i) a.write_register(0x2000 + 4 * i, 0x0A00 | (i & 0x1F));
    a.write_register(0x2800, 15);
}

}  // namespace bench
