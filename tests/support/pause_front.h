/*
 * Backs the real pause menu pages with plain members, so a test can walk the menu and then read
 * what it changed. The constructor ties three hook tables to those members: the front end's, the
 * controls' and the menu's own inputs. When the menu asks for a page, its hook calls the real page
 * builder with the front end's table, whose pointers and lambdas lead back to the members. The
 * online starts are one table shared by the process, so they are swapped during construction and
 * put back on destruction.
 */
#pragma once
// The pause menu over a front end of fakes: every row's page is reachable,
// nothing reaches a board, a window or the network. The Online page lists
// two rooms and its starts refuse, so a walk through it never leaves the
// machine. Build it in place (its hooks hold its own addresses) after the
// menu has loaded its documents.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/data/rom_folders.h"
#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "game/vf4.h"
#include "online/menus/online_page.h"
#include "online/menus/online_starts.h"
#include "ui/menus/game_menus.h"
#include "ui/menus/game_menus_controls.h"
#include "ui/menus/pause_menu.h"

namespace qv {

// The menu passed in must outlive this object, because the tables keep its address. Hooks read the
// members when called, so a test may change a member after construction and the next call sees it.
struct PauseFront {
    Settings s;
    bool changed = false, running = true, relaunch = false, paused = false;
    std::atomic<std::uint8_t> hide_hud{0}, lower_busy{0}, gpu_lighting{1}, detail_low{0}, red_face{0}, service{0};
    std::atomic<bool> soft{false};
    std::atomic<std::int32_t> gain{100}, card_language{0};
    std::atomic<std::int32_t> music{256}, effects{256};
    std::unique_ptr<FileChoice> pick;
    std::string note;
    naomi2::GameSettings values;
    // arcade_readable is what the read_arcade hook returns, while arcade_ok is the separate flag
    // handed over by pointer; setting one does not set the other.
    bool arcade_changed = false, arcade_ok = false, arcade_readable = false, camera_on = false, online = false;
    int camera_request = -1;
    std::vector<frontend::PadInfo> pads;
    frontend::MenuFront f;
    frontend::ControlsFront c;
    ui::pause_inputs in;
    Online net;
    OnlineSettings online_settings;
    online_menu::OnlineStarts kept_starts;

    // A copy's pointers and lambdas would still refer to the first object, and its destructor
    // would put the starts back a second time.
    PauseFront(const PauseFront&) = delete;
    PauseFront& operator=(const PauseFront&) = delete;
    PauseFront(ui::game_menu& menu, const std::string& data_folder) {
        init_game_list();
        f.menu = &menu;
        f.data_folder = data_folder;
        f.s = &s;
        f.settings_changed = &changed;
        // Shares the flag with settings_changed, so a test cannot tell from it which of the two
        // was used.
        f.apply_window_mode = [this] { changed = true; };
        f.apply_window_size = [] {};
        f.max_window_scale = [] { return 2; };
        f.set_presentation_pacing = [](bool) {};
        f.hide_hud = &hide_hud;
        f.lower_busy = &lower_busy;
        f.gpu_lighting = &gpu_lighting;
        f.detail_low = &detail_low;
        f.soft_highlights = &soft;
        f.audio_gain = &gain;
        f.board_music = &music;
        f.board_effects = &effects;
        f.busy_level = [] { return 0; };
        f.inbetweens_off = [] { return false; };
        f.gpu_fell_back = [] { return true; };
        f.colour_pass_unavailable = [] { return false; };
        f.refresh_hz = [] { return 60.0; };
        f.running = &running;
        f.relaunch_requested = &relaunch;
        f.restart_game = [] {};
        f.reopen_at_game_page = [] {};
        f.red_face_live = &red_face;
        f.menu_card_language = &card_language;
        f.current_set = find_game_set("vf4cart");
        f.version_pick = &pick;
        f.add_version_note = &note;
        // Reports success without touching the FileChoice.
        f.show_zip_dialog = [](FileChoice&, const std::string&) { return true; };
        f.arcade_values = &values;
        f.arcade_changed = &arcade_changed;
        f.arcade_read_ok = &arcade_ok;
        // Leaves the settings it is given unfilled, even when it returns true.
        f.read_arcade = [this](naomi2::GameSettings&) { return arcade_readable; };
        f.user_paused = &paused;
        f.sync_pause_audio = [] {};
        f.service_request = &service;
        f.free_camera_request = &camera_request;
        f.free_camera_on = &camera_on;
        f.online_match = &online;
        c.connected = [this] { return pads; };
        c.open_pad = [this](int p) -> std::optional<frontend::PadInfo> {
            // The cast also covers negative numbers: with two pads, 0 and 1 give a pad, 2 gives
            // none, and -1 becomes a huge index and gives none.
            if (std::size_t(p) < pads.size())
                return pads[std::size_t(p)];
            return std::nullopt;
        };
        c.device_index = [](int) { return -1; };
        c.assign_gamepads = [] {};
        c.swap_open_pads = [] {};
        f.controls = &c;

        in.menu = &menu;
        in.running = &running;
        in.settings_changed = &changed;
        in.update_due = true;
        in.update_tag = "v1.12.3";
        in.update_url = "https://example.invalid/releases";
        // Points into s, so a value written through it lands in the settings.
        in.update_seen = &s.update_seen;
        in.display_page = [this] { return frontend::display_page(f); };
        in.sound_page = [this] { return frontend::sound_page(f); };
        in.game_page = [this] { return frontend::game_page(f); };
        in.arcade_page = [this] { frontend::arcade_settings_page(f); };
        in.controls_page = [this] { return frontend::controls_page(f); };
        // Always fails and writes the reason unchecked, so the caller must pass a valid string.
        in.open_url = [](const std::string&, std::string* why) {
            *why = "no browser here";
            return false;
        };
        net.log_sink = [](const std::string&) {};
        online_menu::reset_browser_state();
        online_settings.lobby = "http://127.0.0.1:9";
        online_settings.name = "WALKER WITH A NAME";
        net.browse_state = 1;
        net.browse_watch = true;
        // Row 0 has a short name, no code and is not playing; row 1 has a 39-character name, a
        // code and is playing. Both carry a second player.
        for (int i = 0; i < 2; ++i) {
            Online::RoomRow r;
            r.name = i ? "A ROOM WITH A TITLE LONGER THAN SIXTEEN" : "DOJO";
            r.code = i ? "ABCDEF" : "";
            r.p1 = "HOST" + std::to_string(i);
            r.c1 = "jp";
            r.playing = i == 1;
            r.p2 = "GUEST";
            r.c2 = "de";
            r.watchers = 3;
            net.browse_rows.push_back(r);
        }
        // Raised once, after both rows are in place.
        ++net.browse_changes;
        // Must come before the assignments below, or the refusing hooks would be what gets
        // restored.
        kept_starts = online_menu::starts();
        // Captured by value in the hooks, since they outlive this constructor.
        auto refuse = [](tr::line& why) {
            why = tr::make_line("refused in the walk");
            return false;
        };
        // The reference matters: a copy would leave the shared table unchanged.
        auto& st = online_menu::starts();
        st.find_random = [refuse](Online&, OnlineSettings&, tr::line& why) { return refuse(why); };
        st.random_count = [](Online&, OnlineSettings&) { return 12; };
        st.room2_join_code = [refuse](Online&, OnlineSettings&, const std::string&, tr::line& why, bool) {
            return refuse(why);
        };
        st.watch_code = [refuse](Online&, OnlineSettings&, const std::string&, tr::line& why) { return refuse(why); };
        st.join_code = [refuse](Online&, OnlineSettings&, const std::string&, tr::line& why, bool) {
            return refuse(why);
        };
        in.online_page = [this, &menu] {
            return online_menu::page(net, online_settings, menu, [this] { changed = true; });
        };
    }
    // With two of these alive, the later one must go first; otherwise it would put back the
    // earlier one's refusing hooks.
    ~PauseFront() { online_menu::starts() = kept_starts; }
};

}  // namespace qv
