#pragma once
// The pages on which a player types one line: a name, a comment, a colour
// code; and the emblem picker. Each returns its page for the caller to push.
#include <SDL.h>

#include <functional>
#include <string>

#include "ui/menu.h"

namespace online_menu {

// check(text, problem): true accepts and leaves the page; false keeps it,
// showing what the check wrote into problem.
using entry_check = std::function<bool(const std::string&, std::string&)>;

// name_letters, up to max; the check gets the text without trailing spaces.
// `heading` stands over the boxes (the title when empty); `after` runs once
// an accepted page has gone.
ui::menu_page text_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                        const std::string& initial, unsigned long max, entry_check check,
                        const std::string& heading = {}, std::function<void()> after = {});
// Printable ASCII with its case, on two lines of boxes; the check gets the
// text without spaces at either end.
ui::menu_page comment_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                           const std::string& initial, unsigned long max, entry_check check);
// Six hex digits with a swatch; the first digit typed replaces the opening value.
ui::menu_page hex_page(ui::game_menu& menu, const std::string& title, const std::string& help,
                       const std::string& initial, entry_check check);
// A grid of count cells (0 is None); draw(renderer, n, rect) draws emblem n
// and says whether it could; chosen(n) gets the pick.
ui::menu_page emblem_page(ui::game_menu& menu, const std::string& title, int current, int count,
                          std::function<bool(SDL_Renderer*, int, const SDL_FRect&)> draw,
                          std::function<void(int)> chosen);

}  // namespace online_menu
