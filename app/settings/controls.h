#pragma once
// One player's controls: a keyboard key and a gamepad button per arcade
// control, optionally a second of each, and which gamepad the player uses.
// Keys are SDL scancodes and buttons SDL gamepad buttons.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "app/settings/settings_values.h"

enum Control : int {
    control_up,
    control_down,
    control_left,
    control_right,
    control_guard,
    control_punch,
    control_kick,
    control_guard_punch,
    control_punch_kick,
    control_guard_kick,
    control_all_three,
    control_start,
    control_coin,
    control_menu,
    control_count,
};

// The names used in the settings keys, by control.
extern const std::array<const char*, control_count> control_names;

inline constexpr std::int32_t key_none = 0;
inline constexpr std::int32_t pad_none = -1;
inline constexpr std::int32_t pad_left_trigger = 100;
inline constexpr std::int32_t pad_right_trigger = 101;

struct Controls {
    std::array<std::int32_t, control_count> keys{};   // scancode; 0 none
    std::array<std::int32_t, control_count> pads{};   // button, 100/101 triggers, -1 none
    std::array<std::int32_t, control_count> keys2{};  // 0 none
    std::array<std::int32_t, control_count> pads2{};  // -1 none
    std::string pad = "auto";

    bool operator==(const Controls&) const = default;
};

// Player 0's or player 1's defaults.
Controls default_controls(int player);

// "none" for 0, SDL's name for the scancode, else "#" and its number.
std::string key_name(std::int32_t scancode);
// The inverse of key_name; 0 for names SDL does not know.
std::int32_t key_from_name(std::string_view name);
// "righttrigger", "lefttrigger", SDL's name, else "none".
std::string pad_button_name(std::int32_t button);
// The inverse of pad_button_name; -1 for "none" and names SDL does not know.
std::int32_t pad_button_from_name(std::string_view name);

// The player's block of settings.ini lines (prefix "p1_" or "p2_").
void write_controls(const Controls& c, std::FILE* f, int player);
// Fills the record from the key map; absent keys leave fields as they are.
void read_controls(const SettingsMap& map, Controls& c, int player);

namespace frontend {
// A pad present, as the controls name it: by its GUID text, shown by name.
struct PadInfo {
    std::string guid;
    std::string name;
    std::int32_t id = -1;  // SDL's instance id: the same pad while it stays plugged in
};
}  // namespace frontend
