/*
 * Ties the menu system to the running game: it gathers the state and callbacks the pause menu
 * needs, opens or rebuilds that menu, and shows notices between passes. Page building goes through
 * inputs, which also fills the shared front structure, so the page callbacks see the same settings
 * and flags as the root page. start must come before each_pass, as it loads the documents, begins
 * the release check and sets the clock for toasts. When the documents fail to load, the check's
 * result is still collected but no toast is shown.
 */
#include "app/frontend/frontend_menu.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/data/data_folder.h"
#include "ui/menus/game_menus_controls.h"
#include "app/data/rom_folders.h"
#include "app/texts.h"
#include "app/settings/settings.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

void MenuLayer::start(Settings& s, bool fixed_fields, bool& settings_changed) {
    int lang = tr::choose_language(s.language);
    tr::apply_language(lang);
    const std::string assets = find_assets_folder();
    menus_loaded_ = menu.init(assets);
    if (menus_loaded_)
        std::fprintf(stderr, "menus: documents loaded (%s, %s)\n", assets.c_str(), tr::languages[lang].code);
    else
        std::fprintf(stderr, "menus: couldn't load the documents or fonts from %s/ui\n", assets.c_str());
    // sync_pause_audio is looked up when the menu closes, so it may be set after start.
    menu.on_close = [this] {
        if (sync_pause_audio)
            sync_pause_audio();
    };
    start_ms_ = SDL_GetTicks64();
    if (update_check::begin(checker_, s, update_check::launch_facts(std::time(nullptr), fixed_fields)))
        settings_changed = true;
}

ui::menu_page MenuLayer::root(Settings& s, bool& running, bool& settings_changed) {
    return ui::root_page(inputs(s, running, settings_changed));
}

// The result and front keep pointers and references to s, running and settings_changed, and
// callbacks capture this. All of them must outlive the menu pages built from it.
ui::pause_inputs MenuLayer::inputs(Settings& s, bool& running, bool& settings_changed) {
    ui::pause_inputs in;
    in.menu = &menu;
    in.running = &running;
    in.settings_changed = &settings_changed;
    in.update_due = update_check::update_notice_due(s, online_activity, online_match || watching);
    in.update_tag = s.update_tag;
    in.update_url = s.update_url;
    in.update_seen = &s.update_seen;
    in.sync_pause_audio = sync_pause_audio;
    in.online_match = online_match;
    in.watching = watching;
    in.ordinary_layout = ordinary_root;
    in.customise_value = customise_value;
    in.customise_page = customise_open;
    front.menu = &menu;
    front.s = &s;
    front.settings_changed = &settings_changed;
    front.running = &running;
    front.reopen_at_game_page = [this, &s, &running, &settings_changed] {
        reopen_at_game_page(s, running, settings_changed);
    };
    in.display_page = [this] { return display_page(front); };
    in.sound_page = [this] { return sound_page(front); };
    in.game_page = [this] { return game_page(front); };
    // This page and the arcade and controls pages below are offered only when front holds the data
    // behind them; otherwise their callbacks stay empty.
    if (front.looks)
        in.progress_page = [this] { return progress_page(front); };
    if (front.arcade_values)
        in.arcade_page = [this] { arcade_settings_page(front); };
    if (front.controls)
        in.controls_page = [this] { return controls_page(front); };
    in.cheats_page = [this] { cheats_page(front); };
    in.online_page = online_page;
    in.match_rows = match_rows;
    in.cheats_help = cheats_summary(s);
    // SDL returns 0 on success. On failure its error text goes to `why`, which is written without
    // a null check, so callers must supply a string.
    in.open_url = [](const std::string& url, std::string* why) {
        if (SDL_OpenURL(url.c_str()) == 0)
            return true;
        *why = SDL_GetError();
        return false;
    };
    return in;
}

void MenuLayer::open_pause(Settings& s, bool& running, bool& settings_changed) {
    ui::open_pause_menu(inputs(s, running, settings_changed));
}

void MenuLayer::reopen_at_game_page(Settings& s, bool& running, bool& settings_changed) {
    // Read before menu.open replaces the pages, and put back by the last call once the rebuilt
    // Game page is on top.
    const int kept = menu.selection();
    menu.set_heading(tr::str(tr::text{tr::TITLE_PAUSED}));
    ui::menu_page root = ui::root_page(inputs(s, running, settings_changed));
    // The row is found by its text key because optional rows shift its position. Without a match
    // the root keeps the selection it was built with.
    for (std::size_t i = 0; i < root.rows.size(); ++i)
        if (root.rows[i].key == tr::text{tr::P_GAME}.key())
            root.selection = static_cast<int>(i);
    menu.open(std::move(root));
    // The inputs call above has refreshed front, which this page is built from.
    menu.push(game_page(front));
    menu.select(kept);
}

void MenuLayer::each_pass(Settings& s, data_folder::Choice& choice, bool& settings_changed) {
    // Without menus the notice still goes to the log and its note is written,
    // and the release check's answer still reaches the settings.
    if (choice.say && !(menus_loaded_ && menu.is_open()) && !std::getenv("OMBREL_HIDDEN")) {
        // Left empty without menus, which tells say_notice there is no toast to show.
        std::function<void(const std::string&, double)> toast;
        if (menus_loaded_)
            toast = [this](const std::string& text, double seconds) { menu.toast(text, seconds); };
        data_folder::say_notice(choice, toast);
    }
    // Stands ahead of the early return so that the answer is collected even when the menus did not
    // load.
    if (update_check::collect(checker_, s))
        settings_changed = true;
    if (!menus_loaded_)
        return;
    update_check::ToastMoment m;
    // Milliseconds become fractional seconds: 2,500 ms after start gives 2.5.
    m.seconds_since_start = (SDL_GetTicks64() - start_ms_) / 1000.0;
    m.menu_open = menu.is_open();
    m.toast_busy = menu.toast_showing();
    m.online = online_activity;
    // Watching counts as a match here, as it does for the update notice in inputs.
    m.online_match = online_match || watching;
    std::string text = update_check::toast_due(s, m);
    if (!text.empty()) {
        menu.toast(text, update_check::toast_seconds);
        settings_changed = true;
    }
}

void MenuLayer::quit() { update_check::quit(checker_); }

}  // namespace frontend
