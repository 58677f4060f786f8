#include "app/frontend/frontend_preview.h"

#include <SDL.h>

#include "app/settings/settings.h"
#include "ui/customise/preview_start.h"

namespace frontend {

std::function<void()> preview_starter(PreviewSlot& slot, naomi2::Board& board, const std::string& zip,
                                      const Settings& s, SDL_Window* window) {
    return [&slot, &board, &zip, &s, window] {
        vf4preview::PreviewStarter starter;
        starter.board = &board;
        starter.slot = &slot.preview;
        starter.slot_game = &slot.game;
        starter.game = &zip;
        starter.picture_number = &slot.picture_number;
        starter.page_scale = &slot.scale;
        starter.scale_fixed = &slot.scale_fixed;
        starter.customize_stage = &s.customize_stage;
        starter.window_size = [window](int& w, int& h) {
            w = h = 0;
            if (window != nullptr) SDL_GetWindowSizeInPixels(window, &w, &h);
        };
        vf4preview::start_customise_preview(starter);
    };
}

}  // namespace frontend
