#pragma once
// The menus over the game: the pause menu, the data-folder notice and the
// release check's toast, in the chosen language. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/menus/game_menus.h"
#include "app/update/update_check.h"
#include "ui/menu.h"
#include "ui/menus/pause_menu.h"

struct Settings;
namespace data_folder {
struct Choice;
}

namespace frontend {

class MenuLayer {
public:
    // The language, the documents and the release check's start.
    void start(Settings& s, bool fixed_fields, bool& settings_changed);
    // Opens the pause menu (the game and its sound stop through sync).
    void open_pause(Settings& s, bool& running, bool& settings_changed);
    // The whole menu built again (a new language), back on the Game page's row.
    void reopen_at_game_page(Settings& s, bool& running, bool& settings_changed);
    // Once a pass: the notice, the release check's answer and its toast.
    void each_pass(Settings& s, data_folder::Choice& choice, bool& settings_changed);
    void quit();
    // The pause menu's root page as open_pause builds it.
    ui::menu_page root(Settings& s, bool& running, bool& settings_changed);
    ui::game_menu menu;
    // The Online row's page; the row shows when it is given.
    std::function<ui::menu_page()> online_page;
    // The online rows of the root page's match layout.
    std::function<void(std::vector<ui::menu_item>&)> match_rows;
    // A match or a watch runs: the pause menu's title and its short layout.
    bool online_match = false;
    bool watching = false;
    // What online play is doing, for the update notice.
    update_check::OnlineActivity online_activity;
    // What the Display and Sound pages reach; the run fills it (menu is set here).
    MenuFront front;
    // Stops or lets go the game and its sound by the menu's state.
    std::function<void()> sync_pause_audio;
    // Run when the root page is built in its ordinary layout.
    std::function<void()> ordinary_root;
    // The root page's Customize row: its value and what Enter does.
    std::function<std::string()> customise_value;
    std::function<void()> customise_open;

private:
    ui::pause_inputs inputs(Settings& s, bool& running, bool& settings_changed);
    update_check::checker checker_;
    std::uint64_t start_ms_ = 0;
    bool menus_loaded_ = false;
};

}  // namespace frontend
