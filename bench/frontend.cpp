// The front end's CPU work per picture and per field, on fixed inputs:
//   colour_pass_ms      one 1708 x 960 picture (16:9 at 2x) through CRT profile 3, on the
//                       drawing thread's four threads
//   colour_pass_ms_1    the same on one thread
//   resample_us         one field of 737 stereo pairs through the rate bend
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/frontend/frontend_rules.h"
#include "app/frontend/frontend_window.h"
#include "bench/best_time.h"

int main() {
    using clock = std::chrono::steady_clock;
    std::vector<uint32_t> pixels(size_t(1708) * 960);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u) >> 8;
    const frontend::ColourPass pass = frontend::colour_pass_for(3, 110, 90);
    for (int threads : {4, 1}) {
        const auto apply = [&] { frontend::apply_colour_pass(pass, pixels.data(), pixels.size(), threads); };
        keep_busy(apply);
        std::printf(threads == 1 ? "colour_pass_ms_1 %.2f\n" : "colour_pass_ms %.2f\n", best_us(30, apply) / 1000);
    }

    std::vector<int16_t> field(737 * 2);
    for (size_t i = 0; i < field.size(); ++i) field[i] = int16_t((i / 128) % 2 ? -8192 : 8192);
    frontend::Resampler r;
    std::vector<int16_t> out;
    double best = 1e9;
    for (int round = 0; round < 1000; ++round) {
        out.clear();
        const auto t0 = clock::now();
        r.run(field.data(), 737, frontend::rate_bend(2400, 3 * 737.0), out);
        best = std::min(best, std::chrono::duration<double, std::micro>(clock::now() - t0).count());
    }
    std::printf("resample_us %.1f\n", best);
    return 0;
}
