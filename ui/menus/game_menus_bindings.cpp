// The keys, button combinations and pad buttons pages, and their captures
// (see game_menus_controls.h).
#include <SDL.h>

#include <array>

#include "app/settings/controls_sdl_names.h"
#include "ui/menus/game_menus_controls.h"
#include "ui/menus/game_menus_rows.h"
#include "app/settings/settings.h"
#include "ui/menus/pause_menu.h"
#include "ui/tr.h"

namespace frontend {

namespace {

// Indexed by control number, so the order must follow the control constants. The page loops below
// also rely on it: directions first, then the single buttons, the combinations, and start, coin
// and menu.
constexpr std::array<std::uint16_t, control_count> control_labels = {
    tr::CTL_UP,         tr::CTL_DOWN,       tr::CTL_LEFT,       tr::CTL_RIGHT,     tr::CTL_GUARD,
    tr::CTL_PUNCH,      tr::CTL_KICK,       tr::CTL_GUARD_PUNCH, tr::CTL_PUNCH_KICK, tr::CTL_GUARD_KICK,
    tr::CTL_ALL_THREE,  tr::CTL_START,      tr::CTL_COIN,       tr::CTL_MENU,
};

// These are SDL's own numbers for the Backspace and Delete scancodes and, below, for the
// controller's Back button, which the menu calls View.
constexpr std::int32_t scan_backspace = 42, scan_delete = 76;
constexpr int pad_back = 4;
// Just under half of a trigger's full travel of 32767, so a light touch doesn't bind it.
constexpr std::int16_t trigger_past = 16000;

// Keys the front end itself reads: P pause, 5 and 6 coins, 9 service, Tab
// fast, F2 to F6, F9, F11 and F12.
bool reserved_key(std::int32_t scancode) {
    static constexpr std::int32_t reserved[] = {19, 34, 35, 38, 43, 59, 60, 61, 62, 63, 66, 68, 69};
    for (std::int32_t k : reserved)
        if (k == scancode)
            return true;
    return false;
}

std::string label_of(int control) { return tr::str(tr::text{control_labels[size_t(control)]}); }

// Returns a reference into the live settings, so assigning through it changes the binding at once.
// Set 0 is the first set; any other number means the second.
std::array<std::int32_t, control_count>& keys_of(Settings& s, int player, int set) {
    Controls& c = s.controls[size_t(player)];
    return set == 0 ? c.keys : c.keys2;
}

std::array<std::int32_t, control_count>& pads_of(Settings& s, int player, int set) {
    Controls& c = s.controls[size_t(player)];
    return set == 0 ? c.pads : c.pads2;
}

// Takes the key off all 56 key slots of both players, then binds it.
void bind_key(Settings& s, int player, int set, int control, std::int32_t scancode) {
    for (Controls& c : s.controls)
        for (size_t i = 0; i < c.keys.size(); ++i) {
            if (c.keys[i] == scancode)
                c.keys[i] = key_none;
            if (c.keys2[i] == scancode)
                c.keys2[i] = key_none;
        }
    keys_of(s, player, set)[size_t(control)] = scancode;
}

// Makes a row that shows one key slot and, when chosen, waits for a key press. The capture
// callback returns true when it is finished and false to go on waiting. Player, set and control
// are captured by value, and the slot is looked up again on each use.
ui::menu_item key_row(MenuFront& f, int player, int set, int control, std::uint16_t help) {
    ui::menu_item it = rows::labelled(control_labels[size_t(control)], help);
    Settings* s = f.s;
    it.value = [s, player, set, control] { return key_value_text(keys_of(*s, player, set)[size_t(control)]); };
    it.action = [&f, player, set, control] {
        const std::string prompt = tr::format(tr::text{player == 0 ? tr::CTL_PRESS_KEY_P1 : tr::CTL_PRESS_KEY_P2},
                                              {{"control", label_of(control)}});
        f.menu->begin_capture(
            prompt,
            [&f, player, set, control](const SDL_Event& e) {
                if (e.type != SDL_KEYDOWN)
                    return false;
                const std::int32_t k = e.key.keysym.scancode;
                // Backspace, Delete and scancode 0 empty the slot instead of being bound. A
                // reserved key is passed over and the capture goes on, so it can't end up doing
                // two things at once.
                if (k == 0 || k == scan_backspace || k == scan_delete)
                    keys_of(*f.s, player, set)[size_t(control)] = key_none;
                else if (reserved_key(k))
                    return false;
                else
                    bind_key(*f.s, player, set, control, k);
                rows::raise(f);
                return true;
            },
            nullptr);
    };
    // Empties the slot directly, without opening a capture.
    it.clear = [&f, player, set, control] {
        keys_of(*f.s, player, set)[size_t(control)] = key_none;
        rows::raise(f);
    };
    return it;
}

// A button or trigger taken off the player's other controls (either set), then bound.
void bind_pad(Settings& s, int player, int set, int control, std::int32_t button) {
    Controls& c = s.controls[size_t(player)];
    for (int i = control_guard; i < control_count; ++i) {
        if (c.pads[size_t(i)] == button)
            c.pads[size_t(i)] = pad_none;
        if (c.pads2[size_t(i)] == button)
            c.pads2[size_t(i)] = pad_none;
    }
    pads_of(s, player, set)[size_t(control)] = button;
}

ui::menu_item pad_row(MenuFront& f, int player, int set, int control) {
    const std::uint16_t help = control == control_coin   ? tr::CTL_PADB_HELP_COIN
                               : control == control_menu ? tr::CTL_PADB_HELP_MENU
                                                         : tr::CTL_PADB_HELP;
    ui::menu_item it = rows::labelled(control_labels[size_t(control)], help);
    Settings* s = f.s;
    it.value = [s, player, set, control] { return pad_value_text(pads_of(*s, player, set)[size_t(control)]); };
    it.action = [&f, player, set, control] {
        // View backs out of the capture unless it can be bound here.
        const bool view_bindable = set == 0 && (control == control_coin || control == control_menu);
        // The prompt must agree with what View will do. For coin in the second set, View can't be
        // bound, so the prompt that mentions it as the way out is shown.
        const std::uint16_t prompt_id = view_bindable ? (player == 0 ? tr::CTL_PRESS_PAD_P1 : tr::CTL_PRESS_PAD_P2)
                                                      : (player == 0 ? tr::CTL_PRESS_PAD_VIEW_P1
                                                                     : tr::CTL_PRESS_PAD_VIEW_P2);
        f.menu->begin_capture(
            tr::format(tr::text{prompt_id}, {{"control", label_of(control)}}),
            [&f, player, set, control, view_bindable](const SDL_Event& e) {
                // Stays pad_none unless a button or trigger is recognised; Backspace or Delete on
                // the keyboard reaches the end with it unchanged, and that is what empties the
                // slot below.
                std::int32_t input = pad_none;
                if (e.type == SDL_CONTROLLERBUTTONDOWN) {
                    // Ends the capture before anything is written, so the old binding stays and
                    // settings_changed isn't raised.
                    if (e.cbutton.button == pad_back && !view_bindable)
                        return true;
                    input = e.cbutton.button;
                } else if (e.type == SDL_CONTROLLERAXISMOTION) {
                    // Axis events arrive for small movements too. A value of 16000 is still
                    // ignored and 16001 counts; stick axes are turned away further down however
                    // far they are pushed.
                    if (e.caxis.value <= trigger_past)
                        return false;
                    if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT)
                        input = pad_left_trigger;
                    else if (e.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT)
                        input = pad_right_trigger;
                    else
                        return false;
                } else if (e.type == SDL_KEYDOWN) {
                    const std::int32_t k = e.key.keysym.scancode;
                    if (k != scan_backspace && k != scan_delete)
                        return false;
                } else {
                    return false;
                }
                // Emptying must not go through bind_pad, which moves a button from one control to
                // another.
                if (input == pad_none)
                    pads_of(*f.s, player, set)[size_t(control)] = pad_none;
                else
                    bind_pad(*f.s, player, set, control, input);
                rows::raise(f);
                return true;
            },
            nullptr);
    };
    it.clear = [&f, player, set, control] {
        pads_of(*f.s, player, set)[size_t(control)] = pad_none;
        rows::raise(f);
    };
    return it;
}

std::uint16_t keys_title(int player, int set) {
    if (player == 0)
        return set == 0 ? tr::P_P1_KEYBOARD : tr::P_P1_KEYBOARD2;
    return set == 0 ? tr::P_P2_KEYBOARD : tr::P_P2_KEYBOARD2;
}

std::uint16_t pads_title(int player, int set) {
    if (player == 0)
        return set == 0 ? tr::P_P1_PAD : tr::P_P1_PAD2;
    return set == 0 ? tr::P_P2_PAD : tr::P_P2_PAD2;
}

}  // namespace

// The range is tested before the name table is indexed, as the number comes from stored settings.
// A scancode outside the table, or one with a missing or empty name, is shown by its number.
std::string key_value_text(std::int32_t scancode) {
    if (scancode == key_none)
        return "-";
    if (scancode > 0 && scancode < sdl_names::scancode_count && sdl_names::scancode_names[scancode] &&
        *sdl_names::scancode_names[scancode])
        return sdl_names::scancode_names[scancode];
    return tr::format(tr::text{tr::CTL_KEY_N}, {{"n", std::to_string(scancode)}});
}

// The names written out here win over the name table, which serves only the remaining numbers,
// such as 16. A number that neither knows gives "?".
std::string pad_value_text(std::int32_t button) {
    switch (button) {
    case pad_none: return "-";
    case 0: return "A";
    case 1: return "B";
    case 2: return "X";
    case 3: return "Y";
    case 4: return "View";
    case 5: return "Guide";
    case 6: return "Start";
    case 7: return tr::str(tr::text{tr::PAD_LEFT_STICK});
    case 8: return tr::str(tr::text{tr::PAD_RIGHT_STICK});
    case 9: return "LB";
    case 10: return "RB";
    case 11: return tr::str(tr::text{tr::PAD_DPAD_UP});
    case 12: return tr::str(tr::text{tr::PAD_DPAD_DOWN});
    case 13: return tr::str(tr::text{tr::PAD_DPAD_LEFT});
    case 14: return tr::str(tr::text{tr::PAD_DPAD_RIGHT});
    case 20: return tr::str(tr::text{tr::PAD_TOUCHPAD});
    case pad_left_trigger: return "LT";
    case pad_right_trigger: return "RT";
    default: break;
    }
    if (button >= 0 && button < sdl_names::gamepad_button_count && sdl_names::gamepad_button_names[button])
        return sdl_names::gamepad_button_names[button];
    return "?";
}

// Names player 1's start control from the first set, in capitals. With pad set but no pad button
// bound, it falls back to the keyboard key. A pad button without a name gives "START", while an
// unbound or unnamed key gives an empty string, which callers must expect.
std::string key_display_name(const Settings& s, bool pad) {
    const Controls& p1 = s.controls[0];
    std::string name;
    if (pad && p1.pads[control_start] != pad_none) {
        const std::int32_t b = p1.pads[control_start];
        if (b == pad_left_trigger)
            name = "LT";
        else if (b == pad_right_trigger)
            name = "RT";
        else if (b >= 0 && b < sdl_names::gamepad_button_count && sdl_names::gamepad_button_names[b])
            name = sdl_names::gamepad_button_names[b];
        else
            name = "START";
    } else {
        const std::int32_t k = p1.keys[control_start];
        if (k > 0 && k < sdl_names::scancode_count && sdl_names::scancode_names[k])
            name = sdl_names::scancode_names[k];
    }
    // Only the bytes a to z are changed, so "Return" becomes "RETURN" whatever the locale, and
    // multi-byte UTF-8 characters stay whole.
    for (char& c : name)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return name;
}

// Builds either the main keyboard page of a set or, with combinations true, the short page of its
// four button combinations. The main page's combinations row calls this function again with the
// flag set, so the second page is made only when it is opened.
ui::menu_page binding_page(MenuFront& f, int player, int set, bool combinations) {
    ui::menu_page p;
    if (combinations) {
        p.title = tr::str(tr::text{tr::CTL_COMBOS});
        for (int c = control_guard_punch; c <= control_all_three; ++c)
            p.rows.push_back(key_row(f, player, set, c, tr::CTL_KEY_HELP));
        p.rows.push_back(ui::make_back_row(*f.menu));
        return p;
    }
    p.title = tr::str(tr::text{keys_title(player, set)});
    for (int c = control_up; c <= control_kick; ++c)
        p.rows.push_back(key_row(f, player, set, c, tr::CTL_KEY_HELP));
    ui::menu_item combos = rows::labelled(tr::CTL_COMBOS, tr::CTL_COMBOS_HELP);
    std::vector<std::string> names;
    for (int c = control_guard_punch; c <= control_all_three; ++c)
        names.push_back(label_of(c));
    // Replaces the plain help from labelled, since this text has a {list} place to fill with the
    // four combination names.
    combos.help = tr::format(tr::text{tr::CTL_COMBOS_HELP}, {{"list", join_list(names)}});
    combos.action = [&f, player, set] { f.menu->push(binding_page(f, player, set, true)); };
    p.rows.push_back(std::move(combos));
    p.rows.push_back(key_row(f, player, set, control_start, tr::CTL_KEY_HELP));
    p.rows.push_back(key_row(f, player, set, control_coin, tr::CTL_KEY_HELP_COIN));
    p.rows.push_back(key_row(f, player, set, control_menu, tr::CTL_KEY_HELP_MENU));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

ui::menu_page pad_buttons_page(MenuFront& f, int player, int set) {
    ui::menu_page p;
    p.title = tr::str(tr::text{pads_title(player, set)});
    // Runs from guard to the last control, leaving out the four directions: ten rows, then the
    // back row. This is the same range bind_pad searches, so a button moved from another row is
    // always cleared there.
    for (int c = control_guard; c < control_count; ++c)
        p.rows.push_back(pad_row(f, player, set, c));
    p.rows.push_back(ui::make_back_row(*f.menu));
    return p;
}

}  // namespace frontend
