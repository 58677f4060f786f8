// The front end's customise preview: made, or kept, each time the pause
// menu's root page is built in its ordinary layout.
#pragma once

#include "ui/preview/preview.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace naomi2 {
class Board;
}

namespace vf4preview {

// SDL's high-resolution counter in nanoseconds.
int64_t sdl_ticks_ns();

// References to what the front end owns, for the whole run.
struct PreviewStarter {
    naomi2::Board* board = nullptr;                // the running board
    std::unique_ptr<Preview>* slot = nullptr;      // the front end's preview
    std::string* slot_game = nullptr;              // the game its preview was started for
    const std::string* game = nullptr;             // the current game's zip
    uint64_t* picture_number = nullptr;            // the page's
    int32_t* page_scale = nullptr;
    bool* scale_fixed = nullptr;
    const int32_t* customize_stage = nullptr;      // the setting
    // The window's size in pixels (SDL_GetWindowSizeInPixels); none: unknown.
    std::function<void(int& width, int& height)> window_size;
    // The swatch file, read each time a preview is made (cc-4 fills it in).
    std::function<void()> read_swatch_file;
    // The clock of the test line; SDL's counter when none.
    std::function<int64_t()> now_ns;
    // The hidden board's maker from the new preview's settings; the real
    // board when none.
    std::function<MachineMaker(const Preview&)> maker;
};

void start_customise_preview(const PreviewStarter& s);

}  // namespace vf4preview
