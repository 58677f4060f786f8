// The widescreen repairs: a picture of 2,000 2D polygons over a known
// title layer (the hit path, whose oval comes from the last analysis),
// and one whole analysis of the title layer.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "tests/render/widescreen/wide_scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bars, panels and frame pieces at the sides and in the middle.
void add_pieces(qvtest::WideScene& w, int count) {
    const uint32_t tex = w.plain(0xFF808080u);
    for (int i = 0; i < count; ++i) {
        float x = float((i * 37) % 600), y = float((i * 53) % 440);
        float wide = 8 + float(i % 5) * 10;
        if (i % 50 == 0) x = 0;
        w.textured_quad(i % 3 ? naomi2::rend::kTranslucent : naomi2::rend::kOpaque, tex, x, y,
                        std::min(640.0f, x + wide), y + 12 + float(i % 7) * 6, 0.3f + 0.0001f * float(i % 100));
    }
}

}  // namespace

void print_widescreen_figures() {
    qvtest::WideScene w;
    w.sw = naomi2::rend::WideSwitches{};
    qvtest::title_screen(w);
    add_pieces(w, 2000 - 9);
    const naomi2::rend::Scene saved = w.scene;
    w.run(854);  // the analysis, once
    double best_us = 1e30;
    for (int i = 0; i < 200; ++i) {
        w.scene = saved;
        uint8_t jumpy = 0;
        Clock::time_point t = Clock::now();
        naomi2::rend::widen_scene(w.scene, w.in, w.cache, w.state, jumpy);
        best_us = std::min(best_us, std::chrono::duration<double, std::micro>(Clock::now() - t).count());
    }
    double best_ms = 1e30;
    for (int i = 0; i < 5; ++i) {
        w.scene = saved;
        w.state = naomi2::rend::WideState{};
        uint8_t jumpy = 0;
        Clock::time_point t = Clock::now();
        naomi2::rend::widen_scene(w.scene, w.in, w.cache, w.state, jumpy);
        best_ms = std::min(best_ms, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
    }
    std::printf("widescreen_polygons=%zu\n", saved.polygons.size() - 1);
    std::printf("widescreen_us=%.1f\n", best_us);
    std::printf("oval_ms=%.1f\n", best_ms);
}
