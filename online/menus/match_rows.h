#pragma once
// The pause menu's rows while a match is played or watched: the way to the
// room page, Stop watching and Play next, or the match's own rows (who is
// played, the delay, the connection display, Leave the match).
#include <string>
#include <vector>

#include "online/menus/online_page.h"
#include "online/online.h"
#include "ui/menu.h"

namespace online_menu {

// Appends the rows the online state calls for; the root page puts them
// after Resume.
void match_rows(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                std::vector<ui::menu_item>& rows);

// The Playing row's value: the other player, the ping, and the link's
// notes, as they are now.
std::string playing_row_label(const Online& online);

// Leave the match? with Stay and Leave.
ui::menu_page leave_match_dialog(Online& online, ui::game_menu& menu);

}  // namespace online_menu
