#pragma once
// Keys and pads into both players' input words; pads opened as they come
// and go, mappings from settings.ini, gamecontrollerdb.txt and
// SDL_GAMECONTROLLERCONFIG.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/frontend/frontend_rules.h"
#include "app/frontend/pad_mappings.h"
#include "app/settings/settings.h"

typedef struct _SDL_GameController SDL_GameController;
union SDL_Event;

namespace frontend {

class Input {
public:
    ~Input();
    // Mappings, then the pads present (keep = false).
    void start(const Settings& s, const std::string& data_folder);
    // One event; true when it was a key or pad event.
    bool handle(const SDL_Event& e, const Settings& s);
    // A press of either player's Menu control: its keys, its pad buttons on
    // that player's pad, L3 and R3 together or the touchpad when they are
    // bound to nothing else. Esc is not one (it is the menu's Back).
    bool menu_event(const SDL_Event& e, const Settings& s) const;
    // Both players' words for this pass.
    std::array<uint32_t, 2> words(const Settings& s) const;
    const std::vector<bool>& keys() const { return keys_; }
    // Raised by Esc, either binding of the menu control, or L3 and R3
    // together or the touchpad when they are bound to nothing else; the
    // caller lowers it.
    bool menu_requested = false;
    bool pads_swapped = false;  // never saved
    std::array<int, 2> player_pads{-1, -1};

    // What the Controls pages reach.
    void assign(const Settings& s, bool keep);
    void swap_open_pads();
    const std::vector<PadInfo>& connected() const { return info_; }
    // The player's open pad, if any; its SDL device index, else -1.
    const PadInfo* open_pad(int player) const;
    int device_index(int player) const;

private:
    void refresh_pads();
    // The held mappings that fit SDL's device `device`; true when any was new.
    bool give_mappings(int device);

    PadMappings mappings_;
    std::vector<bool> keys_ = std::vector<bool>(512, false);
    std::vector<SDL_GameController*> pads_;
    std::vector<PadInfo> info_;
    std::vector<int> devices_;  // SDL's device index of each pad
    std::array<int32_t, 2> player_ids_{-1, -1};  // each player's pad by instance id
};

}  // namespace frontend
