// The customise preview on the stand-in set, one figure a line:
//   ready_full_ms       a new fighter the full way (from the title snapshot)
//   ready_short_ms      another fighter the short way
//   ready_loading_ms    an item change, from the loading snapshot
//   colour_shortcut_ms  a colour change patched into the fight
//   field_ms            a shown field drawn at scale 3 on one raster thread
//   diff_ms             texture and area-10 RAM against a snapshot, 64 pages changed
//   transplant_ms       a graft of 32 MiB of RAM with 200 pages changed
//   picture_ms          the render bench's 2,550-polygon frame through the sink's steps at scale 3
//   rss_mb              resident memory after all three ways
// The stand-in's ready and shortcut times say little of a real game.
//   preview [ROMS_DIR]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/best_time.h"
#include "bench/render_frame.h"
#include "game/looks.h"
#include "render/renderer.h"
#include "ui/preview/preview.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/preview_impl.h"
#include "ui/preview/preview_pictures.h"
#include "ui/preview/preview_ram.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Milliseconds from the request to its first picture; -1 when none came.
double time_to_ready(vf4preview::Preview& p, int fighter, const naomi2::Vf4Look& look) {
    const auto t = Clock::now();
    const uint64_t r = p.set_look(fighter, 0, look);
    for (;;) {
        if (p.taken() == r && p.state.load() == 3) return ms_since(t);
        if (p.taken() == r && p.state.load() == 4) return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

double rss_mb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

double diff_ms() {
    std::vector<uint8_t> tex(0x1000000, 1), a10(0x2000000, 2);
    const std::vector<uint8_t> tex_image = tex, a10_image = a10;
    for (int k = 0; k < 32; ++k) {
        tex[size_t(k) * 0x80000 + 100] = 9;
        a10[size_t(k) * 0x100000 + 4000] = 9;
    }
    std::vector<vf4preview::Run> runs;
    std::vector<uint8_t> bytes;
    return best_us(10, [&] {
               runs.clear();
               bytes.clear();
               vf4preview::diff_pages(runs, bytes, tex.data(), tex_image.data(), tex.size(), 0);
               vf4preview::diff_pages(runs, bytes, a10.data(), a10_image.data(), a10.size(), 1);
           }) /
           1000.0;
}

double transplant_ms() {
    vf4preview::ShortWay s;
    s.select_ram.assign(0x2000000, 3);
    s.snapshot.assign(vf4preview::kSnapshotHeader + 0x2000000 + 0x100000, 3);
    std::vector<uint8_t> ram = s.select_ram, out;
    for (int k = 0; k < 200; ++k) std::memset(&ram[size_t(k) * 0x28000 + 64], 7, 100);
    bool ok = true;
    const double ms = best_us(5, [&] { ok = vf4preview::transplant_ram(s, ram, out) && ok; }) / 1000.0;
    return ok ? ms : -1;
}

// The sink's steps for one picture: draw, hand the buffer to the queue,
// take it back out as the page does.
double picture_ms() {
    naomi2::Ta::Frame frame = bench_frame();
    std::vector<uint8_t> vram(0x1000000, 0);
    naomi2::rend::Renderer r;
    r.scale = 3;
    r.raster_threads = 1;
    r.hide_hud = 1;
    vf4preview::Pictures pics;
    std::atomic<int32_t> state{2};
    uint64_t key = 0;
    return best_us(10, [&] {
               r.picture_key = ++key;
               r.draw_picture(&frame, vram.data(), 0);
               vf4preview::Picture pic;
               pic.width = r.width;
               pic.height = r.height;
               pic.key = key;
               pic.pixels = std::move(r.pixels);
               r.pixels = vf4preview::spare_pixels(pics, pic.pixels.size());
               vf4preview::queue_picture(pics, std::move(pic), false, 1, state);
               vf4preview::take_picture(pics);
           }) /
           1000.0;
}

// A shown field on a board of its own from the fight's snapshot, drawn
// at scale 3.
double field_ms(const std::string& zip, const std::vector<uint8_t>& ready) {
    vf4preview::Version v;
    std::string error;
    auto m = vf4preview::make_board_machine(zip, {.scale = 3, .shape = 0, .use_gpu = 0}, v, error);
    if (!m || !m->load(ready)) return -1;
    std::vector<uint32_t> px;
    m->set_frame_sink([&] { m->draw(1.0f, 1, px); });
    const auto t = Clock::now();
    for (int i = 0; i < 60; ++i) m->run_field(0, 0);
    return ms_since(t) / 60;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string zip = std::string(argc > 1 ? argv[1] : QV_PREVIEW_ROMS) + "/vf4evoct.zip";
    vf4preview::Preview p;
    p.scale = 3;
    p.start(zip, vf4preview::board_machine_maker({.scale = 3, .shape = 0, .use_gpu = 0}));
    naomi2::Vf4Look plain{};
    if (time_to_ready(p, 0, plain) < 0) {
        std::fprintf(stderr, "preview: no preview (%s)\n", p.error().c_str());
        return 1;
    }
    const double full = time_to_ready(p, 1, plain);
    const double shortway = time_to_ready(p, 2, plain);
    naomi2::Vf4Look items{};
    items.items[0] = 1;
    const double loading = time_to_ready(p, 2, items);
    naomi2::Vf4Look coloured = items;
    coloured.colours[0] = 3;
    const double shortcut = time_to_ready(p, 2, coloured);
    const double rss = rss_mb();
    p.set_shown(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("ready_full_ms=%.1f\n", full);
    std::printf("ready_loading_ms=%.1f\n", loading);
    std::printf("ready_short_ms=%.1f\n", shortway);
    std::printf("colour_shortcut_ms=%.1f\n", shortcut);
    std::printf("field_ms=%.2f\n", field_ms(zip, p.impl->ready_snapshot));
    std::printf("diff_ms=%.2f\n", diff_ms());
    std::printf("transplant_ms=%.2f\n", transplant_ms());
    std::printf("picture_ms=%.2f\n", picture_ms());
    std::printf("rss_mb=%.0f\n", rss);
    return 0;
}
