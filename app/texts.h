#pragma once
// The user-visible texts of the data folder, ROM and release check code, by
// their ids in the menu framework's one table (ui/tr.h).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace texts {

enum Id : std::uint16_t {
    UPD_TOAST = 218,
    G_WHY_NOT_FOUND = 860,
    G_WHY_NOT_A_SET = 861,
    G_WHY_NO_BIOS = 862,
    G_WHY_NO_DISC = 863,
    DATA_COPIED = 1026,
    DATA_USER_SYSTEM = 1027,
    DATA_USER_LOCKED = 1028,
    DATA_USER_HIDDEN_COPY = 1029,
    DATA_USER_NO_ROOM = 1030,
    DATA_USER_COPY_FAILED = 1031,
};

// The English text; "" for an id without one.
std::string_view english(Id id);

// The text in the current language with each "{name}" replaced by its argument.
std::string format(Id id, std::initializer_list<std::pair<std::string_view, std::string_view>> args = {});

}  // namespace texts
