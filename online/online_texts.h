#pragma once
// The ids of the online service's texts in the menu framework's table
// (tools/texts.list).
#include <cstdint>

namespace online_text {

enum Id : std::uint16_t {
    NO_LOBBY = 738,
    LOBBY_NOT_HTTPS = 739,
    ONLINE_NOT_READY = 740,
    ONLINE_DOWN = 1100,
    LOBBY_ROOM_FULL = 1101,
    LOBBY_NO_ROOM = 1102,
    LOBBY_OTHER_VERSION = 1103,
    LOBBY_OTHER_GAME = 1104,
    LOBBY_OTHER_GAME_MINE = 1105,
    APART_STAGE_THEIRS = 1106,
    APART_STAGE_MINE = 1107,
    LOBBY_HOST_VERSION = 1108,
    LOBBY_HOST_OTHER_VERSION = 1109,
    LOBBY_HOST_OTHER_ROM = 1110,
    LOBBY_BUSY = 1111,
    LOBBY_PROBLEM = 1112,
};

}  // namespace online_text
