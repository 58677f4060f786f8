// Sound chip speed: 64 voices of mixed formats with filters and LFOs, a
// 128-step DSP program with ring-buffer access and the ARM running a busy
// driver. Prints ns_per_sample=X (real time allows 22,675 ns per sample).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "cpu/scheduler.h"
#include "sound/aica.h"
#include "tests/support/programs.h"

QV_PROGRAM(aica_driver);

namespace {

void set_up_voices(naomi2::Aica& a, std::mt19937& rng) {
    for (int n = 0; n < 64; ++n) {
        const uint32_t base = static_cast<uint32_t>(n) * 0x80;
        const uint32_t format = static_cast<uint32_t>(n) % 5;  // 16-bit, 8-bit, ADPCM, stream, noise
        const uint32_t start = 0x100000 + static_cast<uint32_t>(n) * 0x10000;
        auto w = [&](uint32_t o, uint32_t v) { a.write_register(base + o, v); };
        w(0x04, start & 0xFFFF);
        w(0x08, 0x100);
        w(0x0C, 0x7000);
        w(0x10, 20 | (2 << 6) | (1 << 11));          // slow attack, slow decays
        w(0x14, (4 << 10) | (2 << 5) | 10);          // KRS 4, DL 2, RR 10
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

void set_up_dsp(naomi2::Aica& a, std::mt19937& rng, bool no_memory) {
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

}  // namespace

int main(int argc, char** argv) {
    // Optional parts to leave out when looking for costs: novoices nodsp noarm;
    // quick and stop shorten the run for instruction counting.
    auto without = [&](const char* what) {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], what) == 0) return true;
        return false;
    };
    std::vector<uint8_t> wave(naomi2::Aica::WAVE_BYTES, 0);
    std::vector<uint32_t> stamps(naomi2::Aica::WAVE_BYTES >> 12, 0);
    uint32_t stamp = 1;
    std::mt19937 rng(99);
    for (uint32_t a = 0x100000; a < 0x500000; ++a) wave[a] = static_cast<uint8_t>(rng());
    std::memcpy(wave.data(), qv_prog_aica_driver.data, qv_prog_aica_driver.size);

    naomi2::Scheduler scheduler;
    auto chip = std::make_unique<naomi2::Aica>();
    naomi2::Aica& a = *chip;
    a.wave_ram = &wave;
    a.wave_stamps = stamps.data();
    a.stamp_counter = &stamp;
    a.scheduler = &scheduler;
    a.init();
    a.reset();
    if (!without("novoices")) set_up_voices(a, rng);
    if (!without("nodsp")) set_up_dsp(a, rng, without("nomem"));
    std::vector<int16_t> out;
    out.reserve(2 * 200000);
    a.sample_output = &out;
    if (!without("noarm")) a.set_arm_reset(0, 0);

    for (int i = 0; i < 2000; ++i) a.sample_event();
    if (without("stop")) return 0;  // set-up only, for instruction counting
    // The best of five rounds: the figure is the chip's cost, not the host's noise.
    const bool quick = without("quick");  // one short round, for instruction counting
    const int samples = quick ? 2000 : 44100;
    double ns = 1e30;
    for (int round = 0; round < (quick ? 1 : 5); ++round) {
        out.clear();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < samples; ++i) a.sample_event();
        const auto t1 = std::chrono::steady_clock::now();
        ns = std::min(ns, std::chrono::duration<double, std::nano>(t1 - t0).count() / samples);
    }
    std::printf("ns_per_sample=%.1f\n", ns);
    std::printf("active_voices %d\n", __builtin_popcountll(a.active_mask));
    std::printf("dsp_entries %u\n", a.dsp.count);
    return 0;
}
