/*
 * Holds the default key and button bindings of the two players and carries them to and from the
 * text lines of the settings file. Every line's key is built from a player prefix, a kind such as
 * "key_" or "pad2_" and the control's name, and the writer and the reader share that builder so
 * the two agree. Values pass through pairs of functions that turn scancodes and button numbers
 * into names and back, using SDL's name tables. Names are stored rather than numbers wherever a
 * table has one.
 */
#include "app/settings/controls.h"

#include "app/settings/controls_sdl_names.h"

// Indexed by Control, so the order must follow that enum. The names are part of the settings keys:
// changing one makes lines already saved under the old name go unread.
const std::array<const char*, control_count> control_names = {
    "up",    "down",        "left",       "right",      "guard",     "punch", "kick",
    "guard_punch", "punch_kick", "guard_kick", "all_three", "start", "coin", "menu",
};

namespace {

// Buttons are written for guard to menu only; the directions are keys.
constexpr int first_button_control = control_guard;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// SDL compares names without regard to ASCII case.
bool same_name(std::string_view a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    // Both must end together, so a name that is only the start of another does not match.
    return i == a.size() && b[i] == '\0';
}

const char* prefix(int player) { return player == 0 ? "p1_" : "p2_"; }

// For player 1, "key_" and control_guard this gives "p2_key_guard".
std::string key_of(int player, const char* kind, int control) {
    return std::string(prefix(player)) + kind + control_names[static_cast<std::size_t>(control)];
}

void write_line(std::FILE* f, const std::string& key, std::string_view value) {
    std::string_view v = one_line(value);
    std::fprintf(f, "%s = %.*s\n", key.c_str(), static_cast<int>(v.size()), v.data());
}

}  // namespace

// The tables are positional, in the order of Control: the fifth entry, 29 for player 0, is guard.
// Any player but 0 gets the second key table, while the buttons are the same for both.
Controls default_controls(int player) {
    Controls c;
    static constexpr std::array<std::int32_t, control_count> keys_p1 = {82, 81, 80, 79, 29, 27, 6, 0, 0, 0, 0, 30, 34, 0};
    static constexpr std::array<std::int32_t, control_count> keys_p2 = {12, 14, 13, 15, 5, 17, 16, 0, 0, 0, 0, 31, 35, 0};
    static constexpr std::array<std::int32_t, control_count> pads = {
        pad_none, pad_none, pad_none, pad_none, 2, 0, 1, pad_left_trigger, 10, 9, pad_right_trigger, 6, pad_none, 4};
    c.keys = player == 0 ? keys_p1 : keys_p2;
    c.pads = pads;
    c.keys2.fill(key_none);
    // Needed because Controls starts its arrays at 0, which is no key but is a real button;
    // pad_none is -1.
    c.pads2.fill(pad_none);
    return c;
}

std::string key_name(std::int32_t scancode) {
    if (scancode == key_none)
        return "none";
    // The table has gaps as well as an end. A scancode in a gap or past the end is written as a
    // number, such as "#500", which key_from_name reads back.
    if (scancode > 0 && scancode < sdl_names::scancode_count && sdl_names::scancode_names[scancode])
        return sdl_names::scancode_names[scancode];
    return "#" + std::to_string(scancode);
}

std::int32_t key_from_name(std::string_view name) {
    if (name == "none")
        return key_none;
    // A digit must follow, so a lone "#" goes on to the search by name.
    if (name.size() >= 2 && name[0] == '#' && name[1] >= '0' && name[1] <= '9') {
        std::int64_t v = settings_number(name.substr(1));
        // Numbers above 511 are held to 511 before narrowing to 32 bits.
        return static_cast<std::int32_t>(v > 511 ? 511 : v);
    }
    if (name.empty())
        return key_none;
    for (int i = 0; i < sdl_names::scancode_count; ++i)
        if (sdl_names::scancode_names[i] && same_name(name, sdl_names::scancode_names[i]))
            return i;
    return key_none;
}

std::string pad_button_name(std::int32_t button) {
    // SDL treats triggers as axes, not buttons, so they have numbers of their own (100 and 101)
    // and are handled ahead of the button table.
    if (button == pad_right_trigger)
        return "righttrigger";
    if (button == pad_left_trigger)
        return "lefttrigger";
    if (button >= 0 && button < sdl_names::gamepad_button_count && sdl_names::gamepad_button_names[button])
        return sdl_names::gamepad_button_names[button];
    return "none";
}

std::int32_t pad_button_from_name(std::string_view name) {
    if (name == "lefttrigger")
        return pad_left_trigger;
    if (name == "righttrigger")
        return pad_right_trigger;
    if (name.empty())
        return pad_none;
    for (int i = 0; i < sdl_names::gamepad_button_count; ++i)
        if (sdl_names::gamepad_button_names[i] && same_name(name, sdl_names::gamepad_button_names[i]))
            return i;
    return pad_none;
}

void write_controls(const Controls& c, std::FILE* f, int player) {
    write_line(f, std::string(prefix(player)) + "pad", c.pad);
    // Unbound first keys are written too, as "none". Were they left out, reading into a record of
    // defaults would bring the default key back. The second bindings default to none, so only
    // those in use need a line.
    for (int i = 0; i < control_count; ++i)
        write_line(f, key_of(player, "key_", i), key_name(c.keys[i]));
    for (int i = first_button_control; i < control_count; ++i)
        write_line(f, key_of(player, "pad_", i), pad_button_name(c.pads[i]));
    for (int i = 0; i < control_count; ++i)
        if (c.keys2[i] != key_none)
            write_line(f, key_of(player, "key2_", i), key_name(c.keys2[i]));
    for (int i = first_button_control; i < control_count; ++i)
        if (c.pads2[i] != pad_none)
            write_line(f, key_of(player, "pad2_", i), pad_button_name(c.pads2[i]));
}

void read_controls(const SettingsMap& map, Controls& c, int player) {
    for (int i = 0; i < control_count; ++i) {
        if (auto it = map.find(key_of(player, "key_", i)); it != map.end())
            c.keys[i] = key_from_name(it->second);
        // Looked up for the directions as well, though write_controls writes no such lines, so one
        // added by hand takes effect. A name that isn't known sets the field to none; only an
        // absent key leaves it as it was.
        if (auto it = map.find(key_of(player, "pad_", i)); it != map.end())
            c.pads[i] = pad_button_from_name(it->second);
        if (auto it = map.find(key_of(player, "key2_", i)); it != map.end())
            c.keys2[i] = key_from_name(it->second);
        if (auto it = map.find(key_of(player, "pad2_", i)); it != map.end())
            c.pads2[i] = pad_button_from_name(it->second);
    }
    settings_string(map, std::string(prefix(player)) + "pad", c.pad);
}
