#pragma once
// The screens the Online page shows during and after online play: their
// pages, the actions of their rows, their key hooks and their renderers.
// Every build of a screen's markup reads the online object afresh; a
// screen's own state is at most its status text (a failed action's
// message). Main thread only.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>

#include "online/menus/online_page.h"
#include "online/menus/steps.h"
#include "online/online.h"
#include "ui/menu.h"

namespace online_menu {

using status_ptr = std::shared_ptr<std::string>;
using render_fn = std::function<std::string(int, bool)>;

// The shared frame: "scr" holding "col" (opened here) and, after the
// column, the footer with "select" and the B hint's words.
std::string screen_open();
std::string screen_close(bool pad, std::uint16_t back_words);
// A button tied to its row; nothing for a row the page lacks (row < 0).
std::string button_html(int row, int selected, std::uint16_t text);
// The problem line while the status text is set.
std::string problem_html(const status_ptr& status);

// What several screens work out of the online object: whether the game
// has started between the two programs, and the other player's name as
// known so far (may be empty).
bool attempt_started(const Online& online);
std::string other_name(const Online& online);

// The running attempt's screens; each page carries its rows, hook and
// renderer.
ui::menu_page watching_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page quick_match_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page room_code_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page address_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
// After an attempt: failure, a watched match, a played match.
ui::menu_page failure_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page watch_over_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page match_over_screen(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);

render_fn watching_render(Online& online, int stop_row);
render_fn quick_match_render(Online& online, int stop_row);
render_fn room_code_render(Online& online, const ui::game_menu& menu, bool host, int copy_row, int stop_row);
render_fn address_render(Online& online, OnlineSettings& settings, bool hosting, int stop_row);
render_fn failure_render(Online& online, OnlineSettings& settings, int try_row, int back_row, status_ptr status);
render_fn watch_over_render(Online& online, int watch_row, int back_row, status_ptr status);
// `kept` is the record the page was built from: drawn while the live one
// is empty (a start emptied it and then failed).
render_fn match_over_render(Online& online, OnlineSettings& settings, int again_row, int new_row, int back_row,
                            status_ptr status, Online::LastMatch kept);

// TRY AGAIN: the failed start once more, by its kind, with copies of its
// codes; a start that cannot begin leaves its message in the status text.
std::function<void()> try_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                status_ptr status);
// BACK of the failure screen, and its hook: B, Escape or Backspace (not a
// repeat) do the same.
std::function<void()> forget_failure(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                     changed_fn changed);
std::function<bool(const SDL_Event&)> forget_failure_on_back(Online& online, OnlineSettings& settings,
                                                            ui::game_menu& menu, changed_fn changed);
std::function<void()> watch_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                  status_ptr status);
// PLAY AGAIN: the same way, the same side, from a copy of the record.
std::function<void()> play_again(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                                 status_ptr status);
std::function<void()> new_opponent(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                   changed_fn changed, status_ptr status);

// "%d:%02d" of whole seconds.
std::string minutes_text(std::int32_t seconds);

}  // namespace online_menu
