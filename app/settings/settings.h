#pragma once
// The typed settings that settings.ini fills, and its reading and writing.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/controls.h"
#include "app/settings/settings_values.h"
#include "app/settings/version_tags.h"
#include "base/safe_file.h"

// The online part of the settings.
struct OnlineSettings {
    std::string name;
    std::int32_t input_delay = -1;  // -1 Auto, 0..10
    std::int32_t connection = 1;    // 0..2
    std::int32_t udp_port = 7700;   // 1024..65535
    std::string address;
    std::string lobby;  // an http or https address, or empty
    bool hide_ip = false;
    std::int32_t max_ping = 0;  // 0..1000, 0 no limit
    // 1 at a first start, 0 once settings.ini exists.
    bool first_start = true;
    bool first_start_online = true;
    std::string room_name;
    std::int32_t room_listed = 0;   // 0..2
    std::int32_t rooms_filter = 0;  // 0 all, 1 open, 2 playing
    bool quick_listed = true;
    // The rules of a room the user creates.
    bool rule_side = false;
    bool rule_dural = false;
    bool rule_custom = false;
    bool rule_stage = true;
    std::int32_t rule_max_players = 0;  // 0..32
    std::int32_t rule_ranking = 2;      // 0..2
    bool rule_change = false;

    bool operator==(const OnlineSettings&) const = default;
};

// The ten bytes a legacy look key fills: four items, four colours, hair, eyes.
struct LegacyLook {
    std::array<std::uint8_t, 4> items{};
    std::array<std::uint8_t, 4> colours{};
    std::uint8_t hair = 0;
    std::uint8_t eyes = 0;
    bool operator==(const LegacyLook&) const = default;
};

inline constexpr int legacy_look_count = 16;

// The supported game sets, in the order of the game list.
extern const std::array<const char*, 5> settings_game_sets;

enum Shape : std::int32_t { shape_fit, shape_4_3, shape_16_10, shape_16_9, shape_21_9 };

struct Settings {
    std::string game = "vf4evoct";
    std::string language = "auto";
    bool arcade = false;
    std::int32_t cabinet_players = 2;  // 1 or 2
    std::int32_t shape = shape_16_9;   // Shape
    std::int32_t scale = 0;            // 0..6, 0 none chosen yet
    bool scale_unchosen = false;       // not stored
    bool metal = true;
    std::int32_t renderer3d = 2;  // 0 CPU, 1 GPU, 2 Auto
    std::int32_t graphics = 0;    // 0..1
    std::string gpu_3d_failed;
    bool fullscreen = false;
    bool show_fps = false;
    bool timings = false;
    bool fullscreen_window = false;
    bool fullscreen_exclusive = false;
    bool vsync = true;
    bool smooth_motion = true;
    bool hud = true;
    bool card_panels = true;
    std::int32_t card_style = 0;  // 0..2
    bool inf_time = false;
    std::int32_t inf_energy = 0;       // 0..3
    std::int32_t online_profile = -1;  // -1..63, -1 none
    bool no_card_p1 = false;
    bool no_card_p2 = false;
    bool vs_rounds_3 = false;
    std::int32_t challenge_text = 1;  // 0..1
    std::int32_t card_text = 0;       // 0..1
    std::int32_t window_scale = 0;    // 0..16
    std::int32_t window_w = 0;        // 0..65535, 0 not remembered
    std::int32_t window_h = 0;
    std::int32_t window_x = 0;  // -65535..65535
    std::int32_t window_y = 0;
    bool window_maximised = false;
    std::int32_t antialiasing = 1;   // 1..3
    std::int32_t frame_limit = -1;   // -1, 0, 30, 60, 120 or 144
    std::int32_t screen_filter = 0;  // 0..2
    std::int32_t crt_colours = 0;    // 0..5
    std::int32_t brightness = 100;   // 50..150 percent
    std::int32_t gamma = 100;        // 50..200 percent
    std::int32_t volume = 100;       // 0..100
    std::int32_t music_volume = 100;
    std::int32_t effects_volume = 100;
    std::string roms;
    std::map<std::string, std::string> zips;  // set name -> zip path
    std::array<Controls, 2> controls{default_controls(0), default_controls(1)};
    OnlineSettings online;
    std::vector<std::string> pad_mapping;
    std::int32_t cheat_dural = 0;  // 0..3
    bool red_face = true;
    bool detail_low = false;
    bool gpu_lighting = true;
    bool upscale_sharp = false;
    std::int32_t customize_stage = 0;  // 0..63
    bool all_items = false;
    bool lower_busy = false;
    bool soft_highlights = false;
    bool log = true;
    bool update_check = true;
    std::int64_t update_checked = 0;  // seconds since 1970
    std::string update_tag;
    std::string update_url;
    std::string update_seen;
    // The release feed the check asks (an https address); written only when changed.
    std::string update_feed = std::string(release_feed_prefix);
    std::array<LegacyLook, legacy_look_count> looks{};  // from the legacy look keys only

    bool operator==(const Settings&) const = default;
};

// The shape's name in settings.ini ("fit", "4:3", "16:10", "16:9", "21:9").
const char* shape_name(std::int32_t shape);

// The defaults of the device we run on (a Steam Deck), applied before
// settings.ini is read. The overload names the cpuinfo file to look at.
void apply_device_defaults(Settings& s);
void apply_device_defaults(Settings& s, const char* cpuinfo_path);

// Reads settings.ini into the key map: lines of at most 1023 bytes (a longer
// line loses its tail), comments and lines without "=" skipped, a later key
// replacing an earlier one; pad_mapping lines are appended to pad_mapping
// whole, however long, up to 65472 bytes of mapping (a longer one is
// dropped with a line in notes, for the log once it is open).
SettingsMap read_settings_lines(std::FILE* f, std::vector<std::string>& pad_mapping,
                                std::vector<std::string>* notes = nullptr);

// Fills the record from the key map; absent keys leave their fields alone.
void fill_settings(const SettingsMap& map, Settings& s);

// Reads a settings file into a record that already holds the defaults; false
// when the file could not be opened (a first start). Only a regular file is
// read: anything else (a FIFO, a device, a folder) counts as no file, with
// the reason in refused when given (empty when there is nothing at path).
// What the log should hear of the reading goes to notes, when given.
bool read_settings_file(const std::string& path, Settings& s, std::string* refused = nullptr,
                        std::vector<std::string>* notes = nullptr);
// settings.ini in the data folder.
bool read_settings(const std::string& data_folder, Settings& s, std::string* refused = nullptr,
                   std::vector<std::string>* notes = nullptr);

// The legacy settings.txt in the data folder, read only when settings.ini
// could not be opened; false when it could not be opened either.
bool read_legacy_settings(const std::string& data_folder, Settings& s, std::string* refused = nullptr);
bool read_legacy_settings_file(const std::string& path, Settings& s, std::string* refused = nullptr);

// At start-up a scale of 0 (none chosen yet) runs at 2 with scale_unchosen
// set, so the file keeps 0 until the user picks one.
void apply_unchosen_scale(Settings& s);

// True when a legacy look key set any look: with no looks.ini yet, the looks
// store takes them and looks.ini is due to be written.
bool has_legacy_looks(const Settings& s);

// Writes the whole file through a temporary; true when it was replaced.
// A failure is logged with its reason; ops lets tests fail single steps.
bool write_settings(const Settings& s, const std::string& final_path, const SaveFileOps& ops = {});

// A file in the data folder.
std::string settings_path(const std::string& data_folder, std::string_view name);

// Name cleaners for the texts the user types.
std::string clean_online_name(std::string_view text);
std::string to_address_text(std::string_view text);
namespace online_menu {
std::string clean_room_name(std::string_view text);
}
