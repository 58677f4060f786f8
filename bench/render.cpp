// Scene building speed: a frame of 2,550 polygons and sprites in the
// layouts a game mixes, built by the scene builder again and again.
// Prints the best time of one build and of one whole picture (the picture
// flow around it, with the CPU raster as it stands); then the raster's and
// the geometry chip's figures.
//   polygons=N
//   scene_build_us=T
//   picture_us=T
//   picture_hash=H (the picture's FNV-1a hash: a faster raster must not move a pixel)
// With --cpu-raster-1 it prints only the CPU raster's one-thread figure and
// hash, for counting the raster's own work (perf stat, callgrind); with
// --busy only the busy picture's figures (render_busy.cpp).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "render/renderer.h"
#include "bench/best_time.h"
#include "render/scene/scene_builder.h"
#include "bench/render_frame.h"

void print_raster_figures();      // render_raster.cpp
void print_cpu_raster_1_figures();  // render_raster.cpp
void print_busy_frame_figures();  // render_busy.cpp
void print_geometry_figures();    // render_geometry.cpp
void print_widescreen_figures();  // render_widescreen.cpp

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--cpu-raster-1") == 0) {
        print_cpu_raster_1_figures();
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--busy") == 0) {
        print_busy_frame_figures();
        return 0;
    }
    naomi2::Ta::Frame frame = bench_frame();
    naomi2::rend::Scene scene;
    naomi2::rend::Projection projection{};
    size_t polygons = 0;
    double build = best_us(200, [&] {
        scene.clear();
        naomi2::rend::SceneBuilder b(scene, &projection, 0);
        b.add_polygons(frame.fifo.data(), frame.fifo.size());
        b.finish();
        polygons = scene.polygons.size();
    });
    std::vector<uint8_t> vram(0x1000000, 0);
    naomi2::rend::Renderer r;
    double picture = best_us(50, [&] { r.draw_picture(&frame, vram.data(), 0); });
    std::printf("polygons=%zu\n", polygons);
    std::printf("scene_build_us=%.1f\n", build);
    std::printf("picture_us=%.1f\n", picture);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint32_t p : r.pixels) hash = (hash ^ p) * 0x100000001b3ull;
    std::printf("picture_hash=%016llx\n", static_cast<unsigned long long>(hash));
    print_raster_figures();
    print_busy_frame_figures();
    print_geometry_figures();
    print_widescreen_figures();
    return 0;
}
