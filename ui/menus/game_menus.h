#pragma once
// The pause menu's Display and Sound pages. Rows read and change the
// settings record in place and reach the front end at once through the
// hooks below, which the front end fills once; tests fill them with fakes.
// Main thread only.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/menu.h"

struct Settings;
struct GameSet;
struct FileChoice;
namespace naomi2 {
struct GameSettings;
}
namespace looks {
struct Store;
}
namespace unlocks {
struct Store;
}

namespace frontend {

struct ControlsFront;

struct MenuFront {
    ui::game_menu* menu = nullptr;
    std::string data_folder;  // where gpu-start.crashed is kept
    Settings* s = nullptr;
    bool* settings_changed = nullptr;
    // Window and drawing: fullscreen, size, shape, scale and antialiasing
    // (raises settings_changed itself); the size alone; the largest window
    // multiple that fits the screen now.
    std::function<void()> apply_window_mode, apply_window_size;
    std::function<int()> max_window_scale;
    std::function<void(bool)> set_presentation_pacing;  // V-Sync
    std::function<void()> show_fps_changed;
    // Thread-shared copies (null when there is no such thread).
    std::atomic<std::uint8_t>* hide_hud = nullptr;
    std::atomic<std::uint8_t>* lower_busy = nullptr;  // the drawing thread's
    std::atomic<std::uint8_t>* gpu_lighting = nullptr;  // the drawing thread's
    std::atomic<std::uint8_t>* detail_low = nullptr;  // the game thread's
    std::atomic<bool>* soft_highlights = nullptr;     // the renderer's
    std::atomic<std::int32_t>* audio_gain = nullptr;  // percent; null without sound
    std::atomic<std::int32_t>* board_music = nullptr;  // 0..256, the sound chip's
    std::atomic<std::int32_t>* board_effects = nullptr;
    // What the drawing thread reports.
    std::function<int()> busy_level;
    std::function<bool()> inbetweens_off, gpu_fell_back, colour_pass_unavailable;
    std::function<double()> refresh_hz;  // 0 when unknown
    // Raised when the renderer lost its textures: emblem pictures are made again.
    bool emblems_lost = false;

    // ---- The Game, Version and Arcade settings pages, and the free camera ----
    bool* running = nullptr;             // lowered to quit
    bool* relaunch_requested = nullptr;  // start the program again after quitting
    // Resets the board with the play style and cabinet now set; empty
    // before the front end has one (the program then starts again).
    std::function<void()> restart_game;
    // Builds the menu again on the Game page, on the same row.
    std::function<void()> reopen_at_game_page;
    std::atomic<std::uint8_t>* red_face_live = nullptr;        // the game thread's
    std::atomic<std::int32_t>* dural_live = nullptr;           // cheat_dural, the game thread's
    std::atomic<std::int32_t>* menu_card_language = nullptr;   // the game thread's
    const GameSet* current_set = nullptr;
    std::string user_roms;  // the data folder choice's extra ROM folder
    // The Add a version row's open dialog (null for none) and the note under it.
    std::unique_ptr<FileChoice>* version_pick = nullptr;
    std::string* add_version_note = nullptr;
    // Shows the zip chooser reporting into the record; false when there is none.
    std::function<bool(FileChoice&, const std::string& filter_name)> show_zip_dialog;
    // The nine arcade values, held until the menu closes.
    naomi2::GameSettings* arcade_values = nullptr;
    bool* arcade_changed = nullptr;
    bool* arcade_read_ok = nullptr;
    // Reads the running game's values from its backup memory; false when it can't.
    std::function<bool(naomi2::GameSettings&)> read_arcade;
    bool* user_paused = nullptr;
    std::function<void()> sync_pause_audio;
    std::atomic<std::uint8_t>* service_request = nullptr;  // the arcade's test menu
    // The free camera: -1 none, 0 off, 1 on, applied when the menu closes.
    int* free_camera_request = nullptr;
    const bool* free_camera_on = nullptr;
    const bool* online_match = nullptr;
    // The pads and the button set-up (game_menus_controls.h); null hides Controls.
    ControlsFront* controls = nullptr;

    // ---- Profiles, cards and cheats ----
    looks::Store* looks = nullptr;
    unlocks::Store* unlocks = nullptr;
    bool* looks_changed = nullptr;
    bool* unlocks_changed = nullptr;
    // Both players' cards and looks again, after a change they show.
    std::function<void()> update_card_panels;
    std::atomic<std::uint8_t>* inf_time_live = nullptr;     // the game thread's
    std::atomic<std::uint32_t>* inf_energy_live = nullptr;  // the game thread's
    std::atomic<std::uint8_t>* card_text_live = nullptr;    // the game thread's
    // The Progress page: the profile it shows (-1 until first built) and the
    // confirm row armed for a profile (-1: none).
    int progress_profile = -1;
    int pending_row = -1, pending_profile = -1;
    // The running version's four item lists of each of the 16 fighters,
    // read in one hold of the game's thread; empty lists without a game.
    using ItemLists = std::array<std::array<std::vector<std::uint8_t>, 4>, 16>;
    std::function<void(ItemLists& lists)> item_lists;
    // Draws emblem n (1..174) into the rectangle; false when there is no picture.
    std::function<bool(SDL_Renderer*, int n, const SDL_FRect&)> draw_emblem;
    // The running game's serial (its ROM header's, 0 without one) and medium.
    std::uint32_t rom_serial = 0;
    bool gdrom = false;
};

// The Game page, its Version page and the Arcade settings page; the last
// two push themselves (the make_ forms only build).
ui::menu_page game_page(MenuFront& f);
void version_page(MenuFront& f);
ui::menu_page make_version_page(MenuFront& f);
void arcade_settings_page(MenuFront& f);
ui::menu_page make_arcade_settings_page(MenuFront& f);
// The Add a version row's Enter: opens the zip chooser once.
void pick_version_zip(MenuFront& f);
// Once a pass: takes a finished zip choice in (true when it handled one).
bool take_version_pick(MenuFront& f);
// The Arcade settings rows' value texts, by setting number.
std::string arcade_value_text(int setting, int value);

// The Cheats page (pushes itself; the make_ form only builds) and the root
// row's help that sums it up.
void cheats_page(MenuFront& f);
ui::menu_page make_cheats_page(MenuFront& f);
std::string cheats_summary(const Settings& s);
// The Progress page: each fighter's rank, items and record, and the card's
// comment, team, emblem and title; built again in place after a change.
ui::menu_page progress_page(MenuFront& f);
// One table row of the Progress page.
std::string progress_fighter_html(int fighter, int rank, int earned, int total, int wins, int losses, bool tuned);

// The Game page's profile rows (each player's, the online one) and the
// Picture page's card rows; none without the looks store.
void add_profile_rows(MenuFront& f, std::vector<ui::menu_item>& rows);
void add_card_rows(MenuFront& f, std::vector<ui::menu_item>& rows);

// Joins the non-empty texts with "{a}, {b}".
std::string join_list(const std::vector<std::string>& texts);

ui::menu_page sound_page(MenuFront& f);
ui::menu_page display_page(MenuFront& f);
ui::menu_page picture_page(MenuFront& f);
ui::menu_page quality_page(MenuFront& f);
ui::menu_page screen_filter_page(MenuFront& f);

// The summaries the Display page's rows show.
std::string picture_summary(const Settings& s);
std::string quality_summary(const MenuFront& f);
std::string screen_summary(const Settings& s);
std::string window_size_text(const Settings& s);

// The render scale and antialiasing in effect under the busy governor.
struct EffectiveQuality {
    int scale = 1, antialiasing = 1;
};
EffectiveQuality effective_quality(int scale, int antialiasing, int busy_level);

}  // namespace frontend
