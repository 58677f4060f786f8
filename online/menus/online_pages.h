#pragma once
// The pages the Online page opens, for the files that build them and their
// tests. Each returns its page; the caller pushes it.
#include <functional>
#include <memory>
#include <string>

#include "online/menus/online_page.h"
#include "online/online.h"
#include "ui/menu.h"

namespace online_menu::pages {

// `done` runs after a name was stored and the page has gone; may be empty.
ui::menu_page name_page(OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                        std::function<void()> done);
ui::menu_page room_name_page(OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page code_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page more_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page address_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page join_address_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page settings_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
ui::menu_page create_room_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);
// The page of a listed room: WATCH, JOIN and Back as the row allows.
ui::menu_page room_view(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
                        const Online::RoomRow& row);
// A held Rooms 2 room's page.
ui::menu_page room2_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);

ui::menu_item delay_row(Online& online, OnlineSettings& settings, changed_fn changed);
ui::menu_item connection_row(OnlineSettings& settings, changed_fn changed);

// Acts on a listed room: joins, watches, or opens the code page.
void room_act(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed,
              const Online::RoomRow& row, std::shared_ptr<std::string> status, bool join);

// The browser, built from the list the lobby gave.
ui::menu_page browser_page(Online& online, OnlineSettings& settings, ui::game_menu& menu, changed_fn changed);

}  // namespace online_menu::pages
