#pragma once
// The Controls pages: each player's pad, keys and pad buttons, the button
// set-up for pads and sticks whose buttons come out wrong, and the stored
// pad mappings. The front end fills ControlsFront once; tests fill it with
// fakes. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/settings/controls.h"
#include "ui/menus/game_menus.h"

typedef struct _SDL_Joystick SDL_Joystick;

namespace frontend {

// The running button set-up: idle while player is -1.
struct ButtonSetup {
    int player = -1;
    SDL_Joystick* joystick = nullptr;
    int step = 0;  // 0..8
    bool waiting_for_release = true;
    std::uint64_t time = 0;  // ms, when the current wait began
    bool skip_request = false;
    std::vector<std::string> inputs;  // one per finished step, "" skipped
    std::vector<std::int16_t> axis_rest;
    std::string earlier_mapping;  // SDL's mapping of the pad at the start
};

inline constexpr int setup_step_count = 9;

struct ControlsFront {
    // The pads connected now, in SDL's order.
    std::function<std::vector<PadInfo>()> connected;
    // A player's open pad (its name as SDL gives it, possibly empty).
    std::function<std::optional<PadInfo>(int player)> open_pad;
    // SDL's device index of a player's open pad, -1 without one.
    std::function<int(int player)> device_index;
    std::function<void()> assign_gamepads;  // keep open pads = false
    // Toggles pads_swapped and exchanges the players' open pads.
    std::function<void()> swap_open_pads;
    ButtonSetup setup;
    // Pads whose mapping the front end made itself at start.
    std::set<std::string> generated_pad_mappings;
    // SDL's millisecond ticks unless set.
    std::function<std::uint64_t()> ticks;
};

ui::menu_page controls_page(MenuFront& f);
ui::menu_page player_controls_page(MenuFront& f, int player);
ui::menu_page binding_page(MenuFront& f, int player, int set, bool combinations);
ui::menu_page pad_buttons_page(MenuFront& f, int player, int set);

std::string pad_description(MenuFront& f, int player);
// Removes every mapping whose GUID field is guid; true when one went.
bool remove_pad_mapping(std::vector<std::string>& mappings, const std::string& guid);

// What a key row and a pad button row show.
std::string key_value_text(std::int32_t scancode);
std::string pad_value_text(std::int32_t button);
// Player 1's Start binding as the online screens name it, in capitals.
std::string key_display_name(const Settings& s, bool pad);

// Starts a set-up on the player's pad and asks for the first step.
void begin_button_setup(MenuFront& f, int player);
// Shows the current step's prompt and takes the menu's input.
void start_button_capture(MenuFront& f);
// Once a frame while a set-up runs: reads the raw joystick and moves on.
void set_up_buttons(MenuFront& f);

// The set-up's mapping text (GUID, name, entries, each ending in a comma).
struct SetupMapping {
    std::string guid, name;
    std::vector<std::string> inputs;  // per step, "" skipped
    std::string earlier;              // SDL's mapping before, or ""
    std::vector<std::int16_t> axis_rest;
    int buttons = 0;
};
std::string setup_mapping_text(const SetupMapping& m);

}  // namespace frontend
