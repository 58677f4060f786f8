// The customise page's picture: draw_picture_us (a call with no new
// picture, SDL's batch not flushed) and draw_picture_new_ms (a new
// 1920 x 1440 picture copied and uploaded), on a software renderer under
// SDL's dummy video driver.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "ui/customise/host_picture.h"
#include "ui/preview/preview_impl.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Each figure is a minimum over repeated runs, so one that the host slows down doesn't spoil it.
// main queues one-colour pictures in the preview and times the draws; best_us flushes the renderer
// after each timed call, so batched drawing neither counts nor piles up in the next run. Once SDL
// is shut down, customise_page_figures runs and its result becomes the exit code.
template <class F>
double best_us(int runs, F&& f, SDL_Renderer* r) {
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        const auto t = clock_type::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::micro>(clock_type::now() - t).count());
        SDL_RenderFlush(r);  // the batch is drawn outside the timing
    }
    return best;
}

void queue_picture(vf4preview::Preview& p, uint32_t colour) {
    vf4preview::Picture pic;
    pic.pixels.assign(size_t(1920) * 1440, colour);
    pic.width = 1920;
    pic.height = 1440;
    pic.done = 1;
    // The lock covers just the push; the 2,764,800 pixels are filled before it is taken.
    std::lock_guard<std::mutex> lock(p.impl->mutex);
    p.impl->pictures.queue.push_back(std::move(pic));
}

}  // namespace

int customise_page_figures(int argc, char** argv);  // customise_page.cpp

int main(int argc, char** argv) {
    // SDL reads this hint when the renderer is created, so it has to be set first.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_VideoInit("dummy") != 0) {
        std::fprintf(stderr, "customise: no dummy video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("customise", 0, 0, 1920, 1080, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    // Also catches a failed window, which leaves r null.
    if (!r) {
        std::fprintf(stderr, "customise: no renderer: %s\n", SDL_GetError());
        return 1;
    }
    std::unique_ptr<vf4preview::Preview> preview = std::make_unique<vf4preview::Preview>();
    preview->state = 3;  // a picture is ready: no spinner
    std::unique_ptr<swatches::Book> book;
    customise::PictureHost host;
    host.preview = &preview;
    host.book = &book;
    host.test_log = false;
    host.dump_path = nullptr;
    const SDL_FRect box{1100, 80, 700, 900};
    queue_picture(*preview, 0xFF336699u);
    // Takes the queued picture untimed, so the 2000 timed calls find no new one.
    customise::draw_picture(host, r, box);
    const double same_us = best_us(2000, [&] { customise::draw_picture(host, r, box); }, r);
    uint32_t colour = 0xFF000000u;
    double new_us = 1e18;
    for (int i = 0; i < 20; ++i) {
        // One picture is good for one upload, hence a single run per round; a second would time
        // the unchanged case and win the minimum. Colours go 0xFF010203, 0xFF020406 and so on, and
        // 20 steps never carry into the top byte.
        queue_picture(*preview, colour += 0x010203);
        new_us = std::min(new_us, best_us(1, [&] { customise::draw_picture(host, r, box); }, r));
    }
    std::printf("draw_picture_us=%.3f\ndraw_picture_new_ms=%.3f\n", same_us, new_us / 1000.0);
    // Before the renderer, which frees its own textures and would leave this pointer dangling.
    if (host.state.texture) SDL_DestroyTexture(host.state.texture);
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_VideoQuit();
    return customise_page_figures(argc, argv);
}
