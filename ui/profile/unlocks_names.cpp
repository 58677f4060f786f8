/*
 * Looks up the display names of fighters and items in constant tables. kFighterNames is indexed by
 * fighter number, so its order matters; item names are found by a linear search on fighter and
 * item, where the first matching row wins.
 */
#include <array>

#include "ui/profile/unlocks.h"

namespace unlocks {

namespace {

const std::array<const char*, kFighters> kFighterNames{
    "Akira Yuki", "Sarah Bryant", "Lau Chan",      "Shun Di",       "Jeffry McWild", "Pai Chan",
    "Jacky Bryant", "Kage-Maru",  "Lion Rafale",   "Wolf Hawkfield", "Aoi Umenokoji", "Lei-Fei",
    "Vanessa Lewis", "Dural",     "Goh Hinogami",  "Brad Burns"};

struct ItemName {
    int32_t fighter;
    int32_t item;
    const char* name;
    const char* alternate;
};

const ItemName kItemNames[] = {
#include "ui/profile/item_names.inc"
};

}  // namespace

const char* fighter_name(int32_t fighter) {
    return fighter >= 0 && fighter < kFighters ? kFighterNames[static_cast<size_t>(fighter)] : "";
}

// A null alternate falls back to the main name, so nullopt means that the pair has no row at all.
std::optional<std::string> item_display_name(int32_t fighter, int32_t item, bool alternate) {
    for (const ItemName& row : kItemNames)
        if (row.fighter == fighter && row.item == item)
            return std::string(alternate && row.alternate ? row.alternate : row.name);
    return std::nullopt;
}

}  // namespace unlocks
