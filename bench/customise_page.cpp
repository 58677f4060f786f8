// The customise page's figures in build/bench/customise [--png out.png]:
// over a fake host at 1920 x 1080, its markup, the markup laid out and a
// full draw, each the best of several runs; with --png the Head panel's
// picture is written out.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/best_time.h"
#include "plat/png_file.h"
#include "ui/customise/page.h"
#include "ui/menu.h"
#include "ui/tr.h"

// Times three stages apart: page_html writing the markup, the menu rebuilding and laying out the
// page, and compose drawing it. The page's data comes from lambdas and from a store and record
// local to this function; the host holds pointers to them, so they must outlive the page.
// customise::category is shared state that picks the panel, so it is set before each stage that
// depends on it.
int customise_page_figures(int argc, char** argv) {
    const char* png = nullptr;
    // The bound guarantees a value after the option: a trailing --png is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--png"))
            png = argv[++i];
    ui::game_menu menu;
    if (!menu.init(std::string(QV_SOURCE_DIR) + "/assets")) {
        std::fprintf(stderr, "customise: the documents didn't load\n");
        return 1;
    }
    looks::Store store;
    store.profiles[0].name = "PLAYER 1";
    unlocks::Fighter record;
    record.points = unlocks::rank_points(12);
    // Earns the odd numbers 1 to 199, a hundred in all, and leaves the even ones unearned.
    for (int i = 1; i < 200; i += 2)
        unlocks::earn_item(record, static_cast<uint32_t>(i));
    customise::Host host;
    host.menu = &menu;
    host.looks = &store;
    host.has_vf1 = host.has_moves = host.has_hair_eye_rgb = true;
    host.colour_count = 20;
    host.stages = {0, 1, 2, 3, 4, 5, 16, 17, 18, 19, 20, 21, 22, 23};
    host.item_list = [](int, int place) {
        std::vector<unsigned char> list;
        // Place 0 lists 1 to 83, any other place 1 to 20.
        for (int i = 0; i < (place == 0 ? 83 : 20); ++i)
            list.push_back(static_cast<unsigned char>(1 + i));
        return list;
    };
    host.preview_state = [] { return 4; };
    host.unlocks = [&record](int, int) { return &record; };
    host.all_items_open = [] { return false; };
    host.swatches = [](int, int, swatches::Set& set) {
        // The product is taken before the mask, which keeps colours to 24 bits: c = 0 gives
        // 0x102030, while c = 15 gives 0x1020300, cut to 0x020300.
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 20; ++c)
                set.slots[p][c] = 0x102030 * (c + 1) & 0xFFFFFF;
        return true;
    };
    host.changed = [] {};
    host.show_look = [](int, int, const naomi2::Vf4Look&) {};
    store.profiles[0].slots[0][0].look.own_rgb[1] = 0x1204080;

    customise::category = 0;
    menu.open(customise::make_page(host));
    ui::rgba_image img;
    img.resize(1920, 1080);
    menu.compose(img);  // fonts and glyphs warm

    // Keeps each markup result in use, so the timed calls can't be optimised away.
    std::string sink;
    const double head_us = best_us(50, [&] { sink = customise::page_html(host, 19 + 40, false); });
    customise::category = 4;
    const double colours_us = best_us(50, [&] { sink = customise::page_html(host, 19 + 25, false); });
    // Back to the first panel before the menu builds its page again.
    customise::category = 0;
    double build = 1e9, draw = 1e9;
    for (int run = 0; run < 5; ++run) {
        // Selects 19, 22, 25, 28 and 31, so no run repeats the row before it.
        menu.select(19 + run * 3);  // a move: the page is built again
        auto t = std::chrono::steady_clock::now();
        menu.refresh();
        menu.screen_doc()->layout();
        build = std::min(build, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
        t = std::chrono::steady_clock::now();
        menu.compose(img);
        draw = std::min(draw, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count());
    }
    std::printf("page_html_us=%.1f\npage_html_colours_us=%.1f\npage_build_ms=%.3f\npage_draw_ms=%.3f\n", head_us,
                colours_us, build, draw);
    // img still holds the last timed frame, drawn with 31 selected. A failed write is reported but
    // leaves the exit code alone.
    if (png) {
        std::string error;
        if (!write_png(png, reinterpret_cast<const std::uint32_t*>(img.px.data()), std::uint32_t(img.w),
                       std::uint32_t(img.h), error))
            std::fprintf(stderr, "customise: couldn't write %s: %s\n", png, error.c_str());
    }
    // sink holds the category 4 markup by now, so an empty result there fails the run.
    return sink.empty() ? 1 : 0;
}
