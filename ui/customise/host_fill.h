// The front end's Host: each member over the preview, the swatch book, the
// stores and the few front-end calls lent for the whole run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/customise/host.h"
#include "ui/customise/host_picture.h"

namespace customise {

struct HostParts {
    looks::Store* looks = nullptr;
    unlocks::Store* unlocks = nullptr;
    ui::game_menu* menu = nullptr;
    PictureHost* picture = nullptr;     // with the preview and book slots
    int32_t* customize_stage = nullptr;  // the setting
    std::function<void()> settings_changed;
    std::function<void()> looks_changed;
    std::function<void()> update_card_panels;
    // The running game's item list, read while the game thread is held.
    std::function<std::vector<unsigned char>(int fighter, int place)> game_item_list;
    std::function<bool()> all_items;  // the setting that opens every item
};

void fill_host(Host& host, const HostParts& parts);

}  // namespace customise
