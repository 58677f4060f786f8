// build/bench/cards [--png out.png]: composes 1920 x 1080 frames while five
// unlock cards slide (the upload to the screen left out) and times the
// card panels' hold of the card mutex; then, on SDL's software renderer
// under the dummy video driver with its batch not flushed, one frame of the
// card overlay (both players' match lines and rank panels), an unchanged
// frame of the card panels, the emblem picker's pictures (174 cells) and
// loading the card sprites of a made-up game image. Prints the best of
// several runs. With --png a frame of the sliding cards is written out.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings/settings.h"
#include "game/offline_hook.h"
#include "ui/profile/looks_store.h"
#include "ui/profile/unlocks.h"
#include "plat/png_file.h"
#include "ui/menu.h"
#include "ui/menus/card_panels.h"
#include "ui/tr.h"
#include "bench/cards_frame.h"

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point t) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

void write_png(const char* path, const ui::rgba_image& img) {
    std::string error;
    if (!::write_png(path, reinterpret_cast<const std::uint32_t*>(img.px.data()), std::uint32_t(img.w),
                     std::uint32_t(img.h), error))
        std::fprintf(stderr, "cards: couldn't write %s: %s\n", path, error.c_str());
}

double card_panels_us(naomi2::Vf4HookState& hook, const looks::Store& looks, const unlocks::Store& unlocks,
                      const Settings& s) {
    double best = 1e9;
    for (int run = 0; run < 200; ++run) {
        double held = 0;
        ui::update_card_panels(hook, looks, unlocks, s, &held);
        best = std::min(best, held);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const char* png = nullptr;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--png"))
            png = argv[++i];
    ui::game_menu menu;
    if (!menu.init(std::string(QV_SOURCE_DIR) + "/assets")) {
        std::fprintf(stderr, "cards: the documents didn't load\n");
        return 1;
    }
    std::uint64_t now = 1000;
    menu.ticks = [&now] { return now; };
    ui::rgba_image img;
    img.resize(1920, 1080);
    const ui::UnlockCard card{"03", "Upper body", "New item", "Ninja Circlet / Flame Crest", "Kage-Maru", false};
    for (int i = 0; i < 5; ++i)
        menu.show_unlock_card(card);
    // All five showing: starts 500 ms apart from 1000.
    for (; now < 3100; now += 50)
        menu.compose(img);
    // Frames while the fifth slides in (3000..3350) and the first slides out
    // (5650..6000): a new left each frame.
    double slide = 1e9;
    for (int run = 0; run < 5; ++run) {
        now = 3000 + 17 + std::uint64_t(run) * 60;
        auto t = clock_type::now();
        menu.compose(img);
        slide = std::min(slide, ms_since(t));
    }
    if (png) {
        now = 3200;
        menu.compose(img);
        write_png(png, img);
    }

    looks::Store looks;
    looks::looks_store_reset(looks);
    unlocks::Store unlocks;
    Settings s;
    for (auto& f : looks.profiles[0].slots)
        f[0].look.items[0] = 3;
    naomi2::Vf4HookState hook;
    const double hold = card_panels_us(hook, looks, unlocks, s);
    std::printf("unlock_slide_ms=%.3f\ncard_panels_us=%.3f\n", slide, hold);
    return bench_cards_frame(menu) ? 0 : 1;
}
