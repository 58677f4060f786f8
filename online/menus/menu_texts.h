#pragma once
// The ids of the typing pages' texts in the menu framework's table
// (tools/texts.list).
#include <cstdint>

namespace online_menu::text_id {

enum : std::uint16_t {
    KEY_DELETE = 1160,
    KEY_OK = 1161,
    JUST_TYPE_IT = 1162,
    NAME_LETTERS = 1163,
    HINT_TYPE = 1164,
    HINT_DELETE = 1165,
    HINT_SAVE = 1166,
    HINT_CANCEL = 1167,
    HEX_LETTERS = 1168,
    HINT_SELECT = 1169,
    HINT_BACK = 1170,
    PR_EMBLEM_NONE = 1171,
    PR_EMBLEM_N = 1172,
};

}  // namespace online_menu::text_id
