#pragma once
// The screen of a listed room's Room page: title and code, who plays and who
// waits, the problem line and the buttons, drawn for the page's three rows.
#include <functional>
#include <memory>
#include <string>

#include "online/online.h"

namespace online_menu {

// The room code, else the watch code, as "ABC-DEF"; an em dash unless it
// has 6 bytes.
std::string shown_room_code(const Online::RoomRow& row);

// The renderer over a copy of the row; a row index of -1 draws no button
// for it.
std::function<std::string(int selected, bool pad)> room_view_html(const Online::RoomRow& row, int watch_row,
                                                                   int join_row, int back_row,
                                                                   std::shared_ptr<std::string> status);

}  // namespace online_menu
