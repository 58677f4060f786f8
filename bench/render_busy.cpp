// The program's busy picture, printed by build/bench/render: the bench
// frame (bench_frame(), over a zero-filled video memory) drawn as the
// drawing thread draws it, with its renderer settings (16:9 at scale 2,
// 1708 x 960, CPU raster): on one band thread and on four.
//   busy_frame_ms_1=T      best wall time of one picture, one band thread
//   busy_frame_ms_4=T      the same on four band threads
//   busy_frame_cpu_ms_4=T  CPU time of the process (all threads) per
//                          picture on four band threads, the best run
//   busy_frame_hash=H      the picture's FNV-1a hash
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/render_frame.h"
#include "render/renderer.h"

namespace {

using Clock = std::chrono::steady_clock;

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct BusyTimes {
    double wall_ms = 1e30, cpu_ms = 1e30;
    uint64_t hash = 0;
};

// As the drawing thread sets its renderer up (app/frontend/frontend_draw.cpp).
BusyTimes draw_busy(int threads, int runs) {
    const naomi2::Ta::Frame frame = bench_frame();
    const std::vector<uint8_t> vram(0x1000000, 0);
    naomi2::rend::Renderer r;
    r.raster_threads = threads;
    r.defer_rtt = 1;
    r.use_hook = 1;
    r.picture_done = [](unsigned long long) {};
    r.aspect = naomi2::rend::kAspect16x9;
    r.scale = 2;
    r.antialiasing = 1;
    BusyTimes t;
    for (int run = 0; run < runs; ++run) {
        r.picture_key = uint64_t(run) + 1;
        const double cpu = process_cpu_ms();
        const auto wall = Clock::now();
        r.draw_picture(&frame, vram.data(), 0);
        t.wall_ms = std::min(t.wall_ms, std::chrono::duration<double, std::milli>(Clock::now() - wall).count());
        t.cpu_ms = std::min(t.cpu_ms, process_cpu_ms() - cpu);
    }
    t.hash = 0xcbf29ce484222325ull;
    for (uint32_t p : r.pixels) t.hash = (t.hash ^ p) * 0x100000001b3ull;
    return t;
}

}  // namespace

// Called by the render bench's main; alone with --busy.
void print_busy_frame_figures() {
    const BusyTimes one = draw_busy(1, 20), four = draw_busy(4, 40);
    std::printf("busy_frame_ms_1=%.3f\n", one.wall_ms);
    std::printf("busy_frame_ms_4=%.3f\n", four.wall_ms);
    std::printf("busy_frame_cpu_ms_4=%.3f\n", four.cpu_ms);
    std::printf("busy_frame_hash=%016llx\n", static_cast<unsigned long long>(four.hash));
    if (one.hash != four.hash) std::printf("busy_frame_hash_1=%016llx\n", static_cast<unsigned long long>(one.hash));
}
