#pragma once
// The front end's customise preview slot and the root page's starter.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/cards/swatches.h"
#include "ui/customise/host.h"
#include "ui/customise/host_picture.h"
#include "ui/preview/preview.h"

struct Settings;
struct SDL_Window;
namespace naomi2 {
class Board;
}

namespace frontend {

// Kept for the whole run; destroying it joins the preview's thread and
// the swatch worker's.
struct PreviewSlot {
    std::unique_ptr<vf4preview::Preview> preview;
    std::string game;  // the game path the preview was started for
    // The running game's swatches, read from its folder when made.
    std::unique_ptr<swatches::Book> book;
    std::string book_game;
    uint64_t book_seen = 0;
    // The customise page's host and its picture state.
    customise::PictureHost picture;
    customise::Host host;
    PreviewSlot() {
        picture.preview = &preview;
        picture.book = &book;
    }
};

// The game's Book, made (swatches.txt read) when the running game differs
// from the Book's; its worker's preview is a hidden board of its own.
void read_swatch_book(PreviewSlot& slot, const naomi2::Board& board, const std::string& zip,
                      const std::string& set_folder);

// The root page's ordinary-layout callback: start_customise_preview with
// the slot, the running board and game, the window and the settings, then
// the swatch book's go-ahead.
std::function<void()> preview_starter(PreviewSlot& slot, naomi2::Board& board, const std::string& zip,
                                      const std::string& set_folder, const Settings& s, SDL_Window* window);

}  // namespace frontend
