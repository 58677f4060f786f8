#pragma once
// The front end's customise preview slot and the root page's starter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/customise/preview.h"

struct Settings;
struct SDL_Window;
namespace naomi2 {
class Board;
}

namespace frontend {

// Kept for the whole run; destroying it joins the preview's thread.
struct PreviewSlot {
    std::unique_ptr<vf4preview::Preview> preview;
    std::string game;  // the game path the preview was started for
    uint64_t picture_number = 0;
    int32_t scale = 3;
    bool scale_fixed = false;
};

// The root page's ordinary-layout callback: start_customise_preview with
// the slot, the running board and game, the window and the settings.
std::function<void()> preview_starter(PreviewSlot& slot, naomi2::Board& board, const std::string& zip,
                                      const Settings& s, SDL_Window* window);

}  // namespace frontend
