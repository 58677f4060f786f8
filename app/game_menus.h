#pragma once
// The pause menu's Display and Sound pages. Rows read and change the
// settings record in place and reach the front end at once through the
// hooks below, which the front end fills once; tests fill them with fakes.
// Main thread only.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

struct Settings;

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
    std::atomic<std::uint8_t>* detail_low = nullptr;  // the game thread's
    std::atomic<bool>* soft_highlights = nullptr;     // the renderer's
    std::atomic<std::int32_t>* audio_gain = nullptr;  // percent; null without sound
    std::int32_t* board_music = nullptr;               // 0..256, stored atomically
    std::int32_t* board_effects = nullptr;
    // What the drawing thread reports.
    std::function<int()> busy_level;
    std::function<bool()> inbetweens_off, gpu_fell_back, colour_pass_unavailable;
    std::function<double()> refresh_hz;  // 0 when unknown
    // The pads and the button set-up (game_menus_controls.h); null hides Controls.
    ControlsFront* controls = nullptr;
};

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
