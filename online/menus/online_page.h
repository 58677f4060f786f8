#pragma once
// The Online page: the room browser, the screens of a running activity and
// the pages behind them. Pages are rebuilt, never edited: callbacks act on
// the copies they hold, and the browser's view state outlives every page.
// Main thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "online/online.h"
#include "ui/menu.h"

namespace online_menu {

// The opener's notice that a setting in OnlineSettings changed.
using changed_fn = std::function<void()>;

// The page for the online object's state: a held room's page, a screen of
// the running activity, or the room browser. Titled P_ONLINE in every form.
ui::menu_page page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
// Set by the front end while the online driver builds the Online page on
// its own (the menu opened for the player): a room's page then starts on
// WATCH, else on LEAVE ROOM.
extern bool auto_opened;

// Each frame while the browser is on top: a fresh page from `build` when
// the lobby's list moved, a redraw when only the player count did.
void refresh_browser(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                     const std::function<ui::menu_page()>& build);

// Runs `action` now when the player has an online name, else after the
// name page has stored one (never when the player backs out).
void name_gate(OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed,
               const std::function<void()>& action);

std::string room_title(const Online::RoomRow& row);
// code|watch code|host: a quick match, without a code, is told by the rest.
std::string room_key(const Online::RoomRow& row);
// A title of at most 16 bytes whole; a longer one cut on a character
// boundary at or before byte 15, then "…".
std::string cut_title(const std::string& title);

// The browser's view state, one for the run.
struct BrowserState {
    std::int32_t top = 0;
    std::int32_t offset = 0;
    std::string selected_key;
    std::int32_t fixed_row = 1;
    std::set<std::string> seen_keys;
    std::int32_t new_above = 0;
    std::int32_t counted_generation = -1;
    std::int32_t shown_generation = -1;
    std::int32_t shown_online = -2;
};
BrowserState& browser_state();
// Back to the start values (tests).
void reset_browser_state();

// The rows the browser lists under `filter` (0 all, 1 open, 2 playing), in
// its order: open before playing; playing by watchers, then since; open in
// the player's region first, then by since. Stable.
std::vector<Online::RoomRow> browser_rows(const std::vector<Online::RoomRow>& all, std::int32_t filter,
                                          const std::string& you);

// The browser's key handler over its copy of the list.
std::function<bool(const SDL_Event&)> browser_keys(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                                   changed_fn changed, std::vector<Online::RoomRow> rows);
// Selects room `index` (limited to the list) and moves the window as little
// as keeps it visible.
void select_room(ui::game_menu& menu, int count, int index);

// The browser's screen builder over its copy of the list.
std::function<std::string(int, bool)> browser_render(Online& online, OnlineSettings& settings,
                                                     std::vector<Online::RoomRow> rows,
                                                     std::shared_ptr<std::string> status);
std::string filter_button_html(int selected, int row, tr::text label, bool on);

// An img element with the flag sprite of a known two-letter code (either
// case), the class text as given; empty for any other code.
std::string flag_html(std::string_view code, std::string_view classes);
// The 257 codes the flag sheet holds, lower case, space separated.
extern const char* const flag_codes;

// The Online page rebuilt in place of the top page; nothing while the menu
// is closed.
void open_online_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed);
// The pages above the nearest Online page left, then open_online_page.
void back_to_online(Online& online, OnlineSettings& settings, ui::game_menu& menu, const changed_fn& changed);
// STOP of the screens: one more attempt, stop, leave a held room, rebuild.
std::function<void()> stop_and_return(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                      changed_fn changed);
// B or Escape (not a repeat) closes the menu; online play goes on.
std::function<bool(const SDL_Event&)> close_on_back(ui::game_menu& menu);
// Back of the watch-over and match-over screens.
std::function<void()> forget_last_match(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                        changed_fn changed);

std::string delay_row_label(const Online& online, const OnlineSettings& settings);
std::string connection_row_label(const OnlineSettings& settings);
// The stored room name, else the online name's and "'S ROOM", cleaned.
std::string default_room_name(const OnlineSettings& settings);

}  // namespace online_menu
