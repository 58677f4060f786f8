/*
 * Connects the preview slot to the running game. The starter callback fills a PreviewStarter with
 * addresses inside the slot and the settings, and passes read_swatch_book along as one of its
 * hooks. The Book is therefore looked at only after the start call, which may have made it.
 */
#include "app/frontend/frontend_preview.h"

#include <SDL.h>

#include "app/settings/settings.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/preview_start.h"
#include "ui/preview/swatch_port.h"

namespace frontend {

void read_swatch_book(PreviewSlot& slot, const naomi2::Board& board, const std::string& zip,
                      const std::string& set_folder) {
    // Both tests count: a slot without a Book needs one even when the path still matches.
    if (slot.book && slot.book_game == zip) return;
    swatches::FileRequest q;
    q.facts = swatches::game_facts(board);
    q.owner = &slot.book;
    q.made_for = &slot.book_game;
    q.game_path = zip;
    q.game_folder = set_folder;
    q.last_seen = &slot.picture.state.book_generation;
    // The worker's board renders at scale 1 on the CPU; the passes ask for
    // more where they need it.
    q.make_port = vf4preview::swatch_port_maker(vf4preview::board_machine_maker({.scale = 1, .shape = 0, .use_gpu = 0}));
    swatches::read_swatch_file(q);
}

std::function<void()> preview_starter(PreviewSlot& slot, naomi2::Board& board, const std::string& zip,
                                      const std::string& set_folder, const Settings& s, SDL_Window* window) {
    // All but the window pointer are held by reference, so they must outlive the callback; it sees
    // the game path as it is when called, not as it was here.
    return [&slot, &board, &zip, &set_folder, &s, window] {
        vf4preview::PreviewStarter starter;
        starter.board = &board;
        starter.slot = &slot.preview;
        starter.slot_game = &slot.game;
        starter.game = &zip;
        starter.picture_number = &slot.picture.state.picture_number;
        starter.page_scale = &slot.picture.state.render_scale;
        starter.scale_fixed = &slot.picture.state.fixed_scale;
        starter.customize_stage = &s.customize_stage;
        starter.window_size = [window](int& w, int& h) {
            // Without a window the size is reported as 0 by 0.
            w = h = 0;
            if (window != nullptr) SDL_GetWindowSizeInPixels(window, &w, &h);
        };
        starter.read_swatch_file = [&] { read_swatch_book(slot, board, zip, set_folder); };
        vf4preview::start_customise_preview(starter);
        if (slot.book) swatches::swatches_warm_up(*slot.book);
    };
}

}  // namespace frontend
