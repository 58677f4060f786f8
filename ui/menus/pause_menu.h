#pragma once
// The pause menu's root page with the rows whose pages exist so far:
// Resume, Display, Sound, Game, Arcade settings, Online, Controls, Cheats, the update row
// when a release is due, and Quit with its page; while a match is played or
// watched only Resume, Display, Sound and Controls.
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

namespace ui {

struct pause_inputs {
    game_menu* menu = nullptr;
    bool* running = nullptr;           // lowered by Quit
    bool* settings_changed = nullptr;  // raised when update_seen changes
    bool online_match = false;
    bool watching = false;
    // The update row, shown when update_due: update_tag, update_url and the
    // stored update_seen.
    bool update_due = false;
    std::string update_tag, update_url;
    std::string* update_seen = nullptr;
    // The front end's: stops or resumes the game and its sound by the menu's state.
    std::function<void()> sync_pause_audio;
    // The sub-pages' builders, called when their row's Enter runs; a row
    // shows only when its builder is given.
    std::function<menu_page()> display_page, sound_page;
    // The Game page's builder, and the Arcade settings page's, which pushes itself.
    std::function<menu_page()> game_page;
    std::function<void()> arcade_page;
    // The Customize row, after Game: its value (empty where the version has
    // customisation) and its action, which pushes the customise page.
    std::function<std::string()> customise_value;
    std::function<void()> customise_page;
    std::function<menu_page()> progress_page;  // Progress, after Game
    std::function<menu_page()> controls_page;
    // The Online page (after Arcade settings), built when its row's Enter runs.
    std::function<menu_page()> online_page;
    // The online rows of the match layout, appended after Resume.
    std::function<void(std::vector<menu_item>&)> match_rows;
    // The Cheats page, which pushes itself, and its row's help.
    std::function<void()> cheats_page;
    std::string cheats_help;
    // Run before the rows each time the page is built in its ordinary
    // layout (the customisation's background work: the preview board).
    std::function<void()> ordinary_layout;
    // Opens an address in the browser; false with the reason in *why.
    std::function<bool(const std::string& url, std::string* why)> open_url;
};

menu_page root_page(const pause_inputs& in);
menu_page quit_page(const pause_inputs& in);
menu_item make_back_row(game_menu& menu);
// Sets the heading, opens the menu on a fresh root page, then syncs the pause.
void open_pause_menu(const pause_inputs& in);

}  // namespace ui
