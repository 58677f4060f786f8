// Keys and pads (see frontend_input.h).
#include "app/frontend/frontend_input.h"

#include <SDL.h>

#include <cstdio>

#include "base/regular_file.h"

namespace frontend {

Input::~Input() {
    // pads_ owns the handles it opened, while info_ and devices_ hold plain values that need no
    // closing.
    for (SDL_GameController* c : pads_)
        if (c) SDL_GameControllerClose(c);
}

void Input::start(const Settings& s, const std::string& data_folder) {
    // SDL_GAMECONTROLLERCONFIG is read by SDL itself; the file and the
    // settings' lines come on top, each pad's as it appears.
    // Anything there but a regular file (a FIFO, a device, a folder) is
    // refused with a line in the log, not passed over in silence.
    const std::string db = data_folder + "/gamecontrollerdb.txt";
    // The test for a missing file comes first, so having no mapping file is the ordinary case and
    // add_file only meets something that exists.
    if (!nothing_at(db)) mappings_.add_file(db);
    mappings_.add_settings_lines(s.pad_mapping);
    // The mappings must be loaded by now, because refresh_pads gives each device its mapping as it
    // walks the list.
    refresh_pads();
    assign(s, false);
}

// Closes every handle and rebuilds pads_, info_ and devices_ as parallel lists, where one index
// means one pad. The indexes in player_pads still refer to the old lists afterwards, so each
// caller follows with assign.
void Input::refresh_pads() {
    for (SDL_GameController* c : pads_)
        if (c) SDL_GameControllerClose(c);
    pads_.clear();
    info_.clear();
    devices_.clear();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        // This has to precede the controller test: a joystick without a mapping is no game
        // controller to SDL and would be skipped.
        give_mappings(i);
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
        const char* name = SDL_GameControllerName(c);
        pads_.push_back(c);
        info_.push_back({guid, name ? name : "", SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))});
        // The list place and SDL's index differ once a device is skipped. If device 0 is no
        // controller and device 1 is, pads_[0] goes with devices_[0] = 1.
        devices_.push_back(i);
    }
}

bool Input::give_mappings(int device) {
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(device);
    return mappings_.give(guid.data) > 0;
}

// With keep false both players' pads are logged; with keep true only a player whose instance id
// changed is. The ids are copied first because the loop overwrites them.
void Input::assign(const Settings& s, bool keep) {
    // The list is rebuilt on every plug and unplug, so players keep their
    // pads by instance id, never by place in the list.
    const std::array<int32_t, 2> before = player_ids_;
    player_pads = assign_gamepads({s.controls[0].pad, s.controls[1].pad}, info_, before, keep, pads_swapped);
    for (int p = 0; p < 2; ++p) {
        const int i = player_pads[size_t(p)];
        player_ids_[size_t(p)] = i >= 0 ? info_[size_t(i)].id : -1;
        if (!keep || player_ids_[size_t(p)] != before[size_t(p)])
            std::fprintf(stderr, "player %d: %s\n", p + 1,
                         i < 0                          ? "keyboard only"
                         : info_[size_t(i)].name.empty() ? "pad"
                                                         : info_[size_t(i)].name.c_str());
    }
}

// The ids are swapped along with the places, so a later assign with keep starts from the swapped
// pairing and not from the old one.
void Input::swap_open_pads() {
    pads_swapped = !pads_swapped;
    std::swap(player_pads[0], player_pads[1]);
    std::swap(player_ids_[0], player_ids_[1]);
}

// The pointer leads into info_, so it holds only until the next refresh_pads clears that list.
const PadInfo* Input::open_pad(int player) const {
    const int i = player_pads[size_t(player)];
    return i >= 0 && size_t(i) < info_.size() ? &info_[size_t(i)] : nullptr;
}

int Input::device_index(int player) const {
    const int i = player_pads[size_t(player)];
    return i >= 0 && size_t(i) < devices_.size() ? devices_[size_t(i)] : -1;
}

namespace {

// Whether a pad button is bound to a control other than the menu.
bool bound_elsewhere(const Controls& c, int button) {
    for (int k = 0; k < control_count; ++k)
        if (k != control_menu && (c.pads[size_t(k)] == button || c.pads2[size_t(k)] == button)) return true;
    return false;
}

// A direct binding wins. Otherwise the touchpad or the two sticks open the menu only while free of
// other controls. For the sticks the live state of both is read, so whichever is pressed second
// opens it.
bool opens_menu(const Controls& c, SDL_GameController* pad, int button) {
    if (button == c.pads[control_menu] || button == c.pads2[control_menu]) return true;
    if (button == SDL_CONTROLLER_BUTTON_TOUCHPAD) return !bound_elsewhere(c, button);
    if (button != SDL_CONTROLLER_BUTTON_LEFTSTICK && button != SDL_CONTROLLER_BUTTON_RIGHTSTICK) return false;
    return SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_LEFTSTICK) &&
           SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSTICK) &&
           !bound_elsewhere(c, SDL_CONTROLLER_BUTTON_LEFTSTICK) && !bound_elsewhere(c, SDL_CONTROLLER_BUTTON_RIGHTSTICK);
}

}  // namespace

bool Input::handle(const SDL_Event& e, const Settings& s) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // keys_ has 512 entries; a scancode beyond them is ignored here and not stored.
        if (e.key.keysym.scancode >= 0 && size_t(e.key.keysym.scancode) < keys_.size())
            keys_[size_t(e.key.keysym.scancode)] = e.type == SDL_KEYDOWN;
        // Repeats are left out so that holding a key asks for the menu once. Scancode 0 is SDL's
        // unknown key and must not match a binding of 0.
        if (e.type == SDL_KEYDOWN && !e.key.repeat && e.key.keysym.scancode != 0) {
            const int k = e.key.keysym.scancode;
            if (k == SDL_SCANCODE_ESCAPE) menu_requested = true;
            for (const Controls& c : s.controls)
                if (k == c.keys[control_menu] || k == c.keys2[control_menu]) menu_requested = true;
        }
        return true;
    case SDL_JOYDEVICEADDED:
        // A pad SDL has no mapping for becomes a controller with ours.
        if (give_mappings(e.jdevice.which)) {
            // Only a newly given mapping calls for a rebuild here; pads SDL already recognises
            // arrive through the controller events below.
            refresh_pads();
            assign(s, true);
        }
        return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
        refresh_pads();
        assign(s, true);
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
        for (int p = 0; p < 2; ++p) {
            const int i = player_pads[size_t(p)];
            if (i < 0 || size_t(i) >= pads_.size()) continue;
            SDL_GameController* c = pads_[size_t(i)];
            // For button events `which` is an instance id, not the device index that the added
            // event carries, so it is compared with the open pad's own id.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != e.cbutton.which) continue;
            if (opens_menu(s.controls[size_t(p)], c, e.cbutton.button)) menu_requested = true;
        }
        return true;
    // Nothing is stored for these, since words reads buttons and axes straight from the pad on
    // each call.
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        return true;
    default:
        return false;
    }
}

std::array<uint32_t, 2> Input::words(const Settings& s) const {
    std::array<uint32_t, 2> out{};
    for (int p = 0; p < 2; ++p) {
        // A fresh state per player keeps one pad's buttons out of the other's word; pad stays null
        // without an open pad, leaving the keyboard alone.
        PadState st;
        const PadState* pad = nullptr;
        const int i = player_pads[size_t(p)];
        if (i >= 0 && size_t(i) < pads_.size()) {
            SDL_GameController* c = pads_[size_t(i)];
            for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX && b < int(st.buttons.size()); ++b)
                st.buttons[size_t(b)] = SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)) != 0;
            for (int a = 0; a < 6; ++a) st.axes[size_t(a)] = SDL_GameControllerGetAxis(c, SDL_GameControllerAxis(a));
            pad = &st;
        }
        // With one cabinet player the second player's controls stay idle.
        if (p == 1 && s.cabinet_players == 1) continue;
        out[size_t(p)] = input_word(s.controls[size_t(p)], keys_, pad);
    }
    return out;
}

}  // namespace frontend
