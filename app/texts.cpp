#include "app/texts.h"

#include <array>

namespace texts {

namespace {

struct Entry {
    Id id;
    std::string_view text;
};

constexpr std::array<Entry, 11> table{{
    {UPD_TOAST, "Version {v} is out. Get it from the menu."},
    {G_WHY_NOT_FOUND, "{file} wasn't found."},
    {G_WHY_NOT_A_SET,
     "{file} isn't one of this game's sets: vf4evoct, vf4evo, vf4tuned, vf4cart or vf4 (MAME's names)."},
    {G_WHY_NO_BIOS, "naomi2.zip (the NAOMI 2 BIOS) isn't beside it."},
    {G_WHY_NO_DISC, "Its disc, {file}, isn't beside it (or in a folder named after the set)."},
    {DATA_COPIED,
     "Settings and saves are now kept in the game's folder: yours were copied there from your user data folder, "
     "which still has them."},
    {DATA_USER_SYSTEM, "Settings and saves are kept in your user data folder: the game is in a system folder."},
    {DATA_USER_LOCKED,
     "Settings and saves are kept in your user data folder: the game's folder can't be written to."},
    {DATA_USER_HIDDEN_COPY,
     "Settings and saves are kept in your user data folder until you move the app with the Finder: macOS is "
     "running a hidden copy of it."},
    {DATA_USER_NO_ROOM,
     "Settings and saves stay in your user data folder: there isn't room in the game's folder to copy them."},
    {DATA_USER_COPY_FAILED,
     "Settings and saves stay in your user data folder this time: they couldn't be copied into the game's "
     "folder."},
}};

}  // namespace

std::string_view english(Id id) {
    for (const Entry& e : table)
        if (e.id == id)
            return e.text;
    return {};
}

std::string format(Id id, std::initializer_list<std::pair<std::string_view, std::string_view>> args) {
    std::string_view text = english(id);
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            std::string_view name = text.substr(i + 1, close - i - 1);
            bool replaced = false;
            for (const auto& [key, value] : args)
                if (key == name) {
                    out += value;
                    replaced = true;
                    break;
                }
            if (replaced) {
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace texts
