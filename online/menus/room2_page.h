#pragma once
// The page of the public room the player is in: its rows and actions
// (room2_page.cpp), its markup (room2_html.cpp) and the creator's settings
// page (room2_settings.cpp). Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "online/menus/online_page.h"
#include "online/online.h"
#include "ui/menu.h"

namespace online_menu {

// The room page's row indices, -1 for a row the page left out; READY NOW
// and the READY toggle share `ready`.
struct Room2Rows {
    int ready = -1;
    int not_now = -1;
    int join = -1;
    int watch = -1;
    int leave_line = -1;
    int copy = -1;
    int settings = -1;
    int leave = -1;
};

// The whole room page for the live room; `called_form` is how the page was
// built (its first button then reads READY NOW).
std::string room2_html(const Online& online, const ui::game_menu& menu, bool called_form, const Room2Rows& rows,
                       int selected, bool pad);
std::string room2_seat_html(const Online::Room2& room, const Online::Room2::Member& member, bool show_streak);

// The line's window: how many rows fit a context of w by h pixels (15 at
// 1280 x 720 or without a context, one more per 28 units of height beyond).
int line_window_rows(int w, int h);
// One shown entry: a member by index, or (index -1) a row standing for
// `more` members.
struct LineEntry {
    int index = -1;
    int more = 0;
    bool operator==(const LineEntry&) const = default;
};
// The entries for a line of `count` with the player at `place` (1-based; 0
// or -1 when not in it) in a window of `rows`: every member while they fit,
// else exactly `rows` entries with the player's own row among them.
std::vector<LineEntry> line_window(int count, int place, int rows);

// The room's rules as an edit of the settings page starts from: the
// room's when the lobby gave them, else the create room page's.
struct RoomRules {
    bool side = false;
    bool dural = false;
    bool stage = true;
    std::int32_t max = 0;
    bool change = false;
    std::int32_t ranking = 2;
};
RoomRules room_rules_now(const Online& online, const OnlineSettings& settings);
// Players in the room one step along 0, 2, 3, 4, 5, 6, 8, 10, 12, 16,
// wrapping; a value off the list counts as 0.
std::int32_t step_room_max(std::int32_t max, int dir);
std::int32_t step_room_ranking(std::int32_t ranking, int dir);

}  // namespace online_menu

namespace online_menu::pages {

// The creator's page of the room's settings; the caller pushes it.
ui::menu_page room2_settings_page(Online& online, OnlineSettings& settings, ui::game_menu& menu,
                                  changed_fn changed);

}  // namespace online_menu::pages
