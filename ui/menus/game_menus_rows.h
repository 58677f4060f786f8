#pragma once
// Row makers the game menus' pages share.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/menus/game_menus.h"

namespace frontend::rows {

ui::menu_item labelled(std::uint16_t label, std::uint16_t help);
std::string on_off(bool on);
std::string percent(int n);
// value + step kept within lo..hi by wrapping round.
int wrap(int value, int step, int lo, int hi);
void raise(MenuFront& f);  // settings_changed
void call(const std::function<void()>& fn);
// A switch that flips whatever the direction, raises settings_changed, then
// hands the new value on.
ui::menu_item toggle(MenuFront& f, std::uint16_t label, std::uint16_t help, bool Settings::*field,
                     std::function<void(bool)> then = {});

}  // namespace frontend::rows
