// start_customise_preview: a preview per game path, started idle.
#include "ui/preview/preview_start.h"

#include "game/vf4.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/preview_camera.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace vf4preview {

int64_t sdl_ticks_ns() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t count = SDL_GetPerformanceCounter();
    if (frequency == 0)
        return 0;
    // Whole seconds and the remainder apart, so the product cannot overflow.
    return int64_t(count / frequency * 1000000000ull + count % frequency * 1000000000ull / frequency);
}

namespace {

// The test line; its clock is read when it is printed.
struct TookLine {
    const PreviewStarter& s;
    int64_t t0;
    bool on = std::getenv("OMBREL_TEST_LOG") != nullptr;
    int64_t now() const { return s.now_ns ? s.now_ns() : sdl_ticks_ns(); }
    ~TookLine() {
        if (on)
            std::fprintf(stderr, "(test) start_preview took %.1f ms\n", double(now() - t0) / 1e6);
    }
};

}  // namespace

void start_customise_preview(const PreviewStarter& s) {
    // Only a version the adaptation knows has a preview.
    if (!s.board || !naomi2::vf4_version_table(*s.board))
        return;
    // The test line is printed however the function is left.
    const TookLine took{s, s.now_ns ? s.now_ns() : sdl_ticks_ns()};
    if (*s.slot && *s.slot_game == *s.game)
        return;
    // Another game: the old preview goes first, joining its thread.
    s.slot->reset();
    s.slot_game->clear();
    *s.picture_number = 0;
    auto p = std::make_unique<Preview>();
    p->scale = 3;
    *s.page_scale = 3;
    if (const char* v = std::getenv("OMBREL_PREVIEW_SCALE")) {
        p->scale = std::clamp(std::atoi(v), 1, 12);
        *s.page_scale = p->scale;
        *s.scale_fixed = true;
    }
    int width = 0, height = 0;
    if (s.window_size)
        s.window_size(width, height);
    p->shape = shape_for_window(width, height);
    // A thread that cannot start leaves no preview; the game goes on.
    try {
        MachineMaker make = s.maker ? s.maker(*p)
                                    : board_machine_maker({.scale = p->scale, .shape = p->shape, .use_gpu = 0});
        p->start(*s.game, std::move(make));
    } catch (const std::system_error&) {
        std::fprintf(stderr, "preview: none (thread constructor failed)\n");
        return;
    }
    *s.slot = std::move(p);
    *s.slot_game = *s.game;
    (*s.slot)->set_stage(s.customize_stage ? *s.customize_stage : -1);
    if (s.read_swatch_file)
        s.read_swatch_file();
    // Idle until the page draws its picture.
    (*s.slot)->set_shown(true);
}

}  // namespace vf4preview
