#pragma once
// The main loop's one call into online play: ticks the online object, turns
// its messages into toasts, log lines and banners, takes the board back when
// a match or a watch ends, keeps the game's thread held in a Rooms 2 room,
// keeps the open menu's online pages current and fills the overlay. Main
// thread only; the front end builds the context once and passes it on
// every pass.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/menu.h"

class Online;
struct OnlineSettings;
namespace naomi2 {
class Board;
}

// What the end of a match touches besides the online object and the menu.
struct OnlineEndOfMatch {
    naomi2::Board* board = nullptr;
    // The player's own EEPROM (128 bytes) and backup memory, kept aside
    // while backup_swapped is set.
    const std::uint8_t* saved_eeprom = nullptr;
    const std::vector<std::uint8_t>* saved_sram = nullptr;
    std::int32_t* shape_override = nullptr;
    std::atomic<std::int32_t>* widescreen_mode = nullptr;
    std::int32_t screen_shape = 0;  // the settings' shape
    bool arcade = false;
    std::int32_t cabinet_players = 2;
    // The board clock's seed as at start-up (seconds from 1950).
    std::function<std::uint32_t()> clock;
    // The front end's own per-field hook as it set it at start-up.
    std::function<void()> field_hook;
    // Under the game mutex: the field count to 0 and booting set.
    std::function<void()> restart_count;
};

struct OnlineFrameContext {
    Online* online = nullptr;
    ui::game_menu* menu = nullptr;
    // The pause menu's root page (its Online row is keyed "online").
    std::function<ui::menu_page()> root_page;
    // The online page, and its per-frame upkeep while it is on top and
    // nothing runs online (the browser's refresh).
    std::function<ui::menu_page()> online_page;
    std::function<void()> refresh_online_page;
    const OnlineSettings* online_settings = nullptr;

    bool* online_running = nullptr;
    bool* user_paused = nullptr;
    std::uint16_t* carried_start_bits = nullptr;
    bool* backup_swapped = nullptr;
    bool* online_watching = nullptr;
    std::function<void()> audio_rule;

    // The hold handshake with the game's thread: request and wait (the wait
    // ends when quitting), release, and whether a hold is asked for.
    std::function<void()> hold;
    std::function<void()> release;
    std::function<bool()> hold_requested;

    OnlineEndOfMatch end;
    // The game thread's count of fields run.
    std::function<std::uint64_t()> field_count;
    // The Start binding's name for the prompts.
    std::function<std::string()> start_key_name;
    // SDL's tick count in ms and the online clock in ms; the menu's ticks
    // should be the same clock.
    std::function<std::uint64_t()> ticks;
    std::function<double()> now_ms;
    // A fixed run (a field count to reach) has nobody at it: the end of a
    // match leaves the menu closed, so that the game goes on to the count.
    bool unattended = false;
    // Where the glue's own log lines go (standard error unless replaced).
    std::function<void(const std::string&)> log;

    std::uint64_t status_refresh_ms = 0;
    std::int32_t last_mode = 0;
    std::string last_room_code;

    // Kept from one call to the next.
    struct State {
        std::uint64_t alone_since = 0;
        bool alone_handled = false;
        bool room_page_opened = false;
        bool room_page_shown = false;
        bool menu_was_open = false;
        bool watching_qos = false;
        std::int32_t room_key_seen = 0;
        std::string last_status_text;
        bool online_page_auto = false;
        // The overlay's.
        bool dropped_shown = false;
        std::uint64_t table_banner_since = 0;
        std::uint64_t catch_up_match = 0;
        std::int32_t catch_up_best = -1;
        bool catch_up_short = false;
        bool stats_shown = false;
        std::uint64_t stats_time = 0;
    } state;
};

void drive_online_frame(OnlineFrameContext& c);

// The overlay's parts (online_overlay.cpp), steps of drive_online_frame.
void show_start_banner(OnlineFrameContext& c, int kind);
void show_idle_table_banner(OnlineFrameContext& c);
void online_overlay_step(OnlineFrameContext& c);
