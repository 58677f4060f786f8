/*
 * Puts the room code on the clipboard and keeps, for each menu, the tick and the attempt that
 * bound its copied note. copy_room_code writes the note and copy_note_showing tests it against the
 * same clock. Notes live in one map keyed by the menu's address, and an entry lasts until
 * forget_copy_note erases it.
 */
#include "online/menus/copy_note.h"

#include <SDL.h>

#include <map>
#include <string>

namespace online_menu {

namespace {

std::map<const ui::game_menu*, CopyNote>& notes() {
    static std::map<const ui::game_menu*, CopyNote> n;
    return n;
}

}  // namespace

CopyNote& copy_note(const ui::game_menu& menu) { return notes()[&menu]; }

void forget_copy_note(const ui::game_menu& menu) { notes().erase(&menu); }

std::uint64_t menu_ticks(const ui::game_menu& menu) {
    return menu.ticks ? menu.ticks() : static_cast<std::uint64_t>(SDL_GetTicks64());
}

void copy_room_code(Online& online, ui::game_menu& menu) {
    const std::string code = online.room_code_text();
    if (code.empty())
        return;
    SDL_SetClipboardText(code.c_str());
    CopyNote& note = copy_note(menu);
    note.copied_until = menu_ticks(menu) + copy_note_ms;
    note.copied_attempt = online.attempt;
    // The host keeps the earlier of two asked rebuilds.
    menu.refresh_at(note.copied_until);
}

bool copy_note_showing(const Online& online, const ui::game_menu& menu) {
    const auto& n = notes();
    // Uses find because copy_note would insert an entry for a menu that has never copied.
    auto it = n.find(&menu);
    if (it == n.end())
        return false;
    return menu_ticks(menu) < it->second.copied_until && online.attempt == it->second.copied_attempt;
}

}  // namespace online_menu
