// build/bench/menu [--png out.png] [--lang code]: builds and draws a 68-row
// page at 1920 x 1080 and prints the best of 5 runs of each: the markup to a
// laid-out page (page_build_ms), a whole page drawn (draw_ms), a frame with
// nothing changed (draw_unchanged_ms), and a selection move: the page laid
// out again (select_layout_ms), the frame drawn (draw_select_ms) and the
// whole move, layout and frame, to rows of their own help (select_move_ms)
// and of the page's (select_move_same_help_ms). A page written again with
// only other classes and texts is edited in place; page_build_whole_ms is
// one with a row more or fewer, built again from its markup whole.
// picture_hash is FNV-1a over
// the pictures drawn at the end of each part (not timed), so that a faster
// menu is shown to draw the same pixels. With --png the picture is written
// out to be looked at.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "plat/png_file.h"
#include "ui/menu.h"
#include "ui/tr.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

void write_png(const char* path, const ui::rgba_image& img) {
    std::string error;
    if (!::write_png(path, reinterpret_cast<const std::uint32_t*>(img.px.data()), std::uint32_t(img.w),
                     std::uint32_t(img.h), error))
        std::fprintf(stderr, "menu: couldn't write %s: %s\n", path, error.c_str());
}

// FNV-1a, 64 bits, over the picture's bytes.
std::uint64_t fnv1a(const ui::rgba_image& img, std::uint64_t h) {
    for (std::uint8_t b : img.px)
        h = (h ^ b) * 0x100000001B3ull;
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    const char* png = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--png"))
            png = argv[++i];
        else if (!std::strcmp(argv[i], "--lang"))
            tr::apply_language(tr::parse_language(argv[++i]));
    }
    ui::game_menu menu;
    if (!menu.init(std::string(QV_SOURCE_DIR) + "/assets")) {
        std::fprintf(stderr, "menu: the documents didn't load\n");
        return 1;
    }
    ui::menu_page page;
    page.title = "Sixty-eight rows";
    for (int i = 0; i < 68; ++i) {
        ui::menu_item it;
        it.label = "Row " + std::to_string(i) + " " + tr::languages[i % tr::language_count].name;
        it.value = [i] { return std::to_string(i * 7); };
        it.help = "The help of row " + std::to_string(i);
        it.key = std::to_string(i);
        page.rows.push_back(std::move(it));
    }
    page.wide = true;
    ui::rgba_image img;
    img.resize(1920, 1080);
    menu.set_heading("PAUSED");
    menu.open(page);
    menu.compose(img);  // fonts and glyphs warm

    double build = 1e9, draw = 1e9, same = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto t = std::chrono::steady_clock::now();
        menu.replace(page, run + 1);  // a new selection each run: the rows change
        menu.menu_doc()->layout();
        build = std::min(build, ms_since(t));
        img.composed = 0;  // the whole page, not what changed
        t = std::chrono::steady_clock::now();
        menu.compose(img);
        draw = std::min(draw, ms_since(t));
        t = std::chrono::steady_clock::now();
        menu.compose(img);  // a frame with nothing changed
        same = std::min(same, ms_since(t));
    }
    std::uint64_t hash = fnv1a(img, 0xCBF29CE484222325ull);
    double select_layout = 1e9, select_draw = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto t = std::chrono::steady_clock::now();
        menu.select(10 + run);  // one row down
        menu.menu_doc()->layout();
        select_layout = std::min(select_layout, ms_since(t));
        t = std::chrono::steady_clock::now();
        menu.compose(img);
        select_draw = std::min(select_draw, ms_since(t));
    }
    hash = fnv1a(img, hash);
    // What a player's key press costs the main thread: the move, its layout
    // and the frame.
    auto move_ms = [&](int first) {
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            auto t = std::chrono::steady_clock::now();
            menu.select(first + run);
            menu.compose(img);
            best = std::min(best, ms_since(t));
        }
        return best;
    };
    const double move = move_ms(4);
    ui::menu_page shared = page;
    for (ui::menu_item& it : shared.rows)
        it.help.clear();
    shared.help = "The help of the page";
    menu.replace(shared, 2);
    menu.compose(img);
    const double move_same = move_ms(3);
    hash = fnv1a(img, hash);
    ui::menu_page fewer = page;
    fewer.rows.pop_back();
    double whole = 1e9;
    for (int run = 0; run < 5; ++run) {
        auto t = std::chrono::steady_clock::now();
        menu.replace(run % 2 ? page : fewer, run + 1);
        menu.menu_doc()->layout();
        whole = std::min(whole, ms_since(t));
    }
    std::printf("page_build_ms=%.3f\ndraw_ms=%.3f\ndraw_unchanged_ms=%.3f\n", build, draw, same);
    std::printf("select_layout_ms=%.3f\ndraw_select_ms=%.3f\n", select_layout, select_draw);
    std::printf("select_move_ms=%.3f\nselect_move_same_help_ms=%.3f\n", move, move_same);
    std::printf("page_build_whole_ms=%.3f\n", whole);
    std::printf("picture_hash=%016llx\n", static_cast<unsigned long long>(hash));
    if (png) {
        ui::menu_page root;
        for (const char* l : {"Resume", "Display", "日本語 한국어 简体中文", "Quit"}) {
            ui::menu_item it;
            it.label = l;
            it.help = "Back to the game.";
            root.rows.push_back(it);
        }
        menu.open(root);
        menu.toast("Version 2.1 is out. Get it from the menu.", 6);
        menu.compose(img);
        write_png(png, img);
    }
    return 0;
}
