// Sound chip speed: 64 voices of mixed formats with filters and LFOs, a
// 128-step DSP program with ring-buffer access and the ARM running a busy
// driver. Prints ns_per_sample=X (real time allows 22,675 ns per sample) and
// sound_hash=H, FNV-1a over every output sample of the run (not timed), so
// that a change made for speed is shown to leave the sound as it was.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "cpu/scheduler.h"
#include "sound/aica.h"
#include "bench/aica_workload.h"
#include "tests/support/programs.h"

QV_PROGRAM(aica_driver);

namespace {

uint64_t fnv1a(const std::vector<int16_t>& samples, uint64_t h) {
    for (const int16_t s : samples) {
        const auto u = static_cast<uint16_t>(s);
        h = (h ^ (u & 0xFF)) * 0x100000001B3ull;
        h = (h ^ (u >> 8)) * 0x100000001B3ull;
    }
    return h;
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
    base::ZeroedBytes wave(naomi2::Aica::WAVE_BYTES, 0);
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
    if (!without("novoices")) bench::set_up_voices(a, rng, naomi2::Aica::VOICE_COUNT, false);
    if (!without("nodsp")) bench::set_up_dsp(a, rng, without("nomem"));
    std::vector<int16_t> out;
    out.reserve(2 * 200000);
    a.sample_output = &out;
    if (!without("noarm")) a.set_arm_reset(0, 0);

    for (int i = 0; i < 2000; ++i) a.sample_event();
    uint64_t hash = fnv1a(out, 0xCBF29CE484222325ull);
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
        hash = fnv1a(out, hash);
    }
    std::printf("ns_per_sample=%.1f\n", ns);
    std::printf("sound_hash=%016llx\n", static_cast<unsigned long long>(hash));
    std::printf("active_voices %d\n", __builtin_popcountll(a.active_mask));
    std::printf("dsp_entries %u\n", a.dsp.count);
    return 0;
}
