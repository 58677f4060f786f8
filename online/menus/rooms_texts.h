#pragma once
// The ids of the Create room page's, the listed room's Room page's and the
// match rows' texts in the menu framework's table (tools/texts.list).
#include <cstdint>

namespace online_menu::rooms_text {

enum : std::uint16_t {
    ROOM_NAME_FIELD = 139,
    CREATE_ROOM_NOTE = 140,
    BUTTON_CREATE = 156,
    CREATE_RULES_LATER = 157,
    LISTED_ON = 159,
    LISTED_OFF = 160,
    HINT_CHANGE_NAME = 161,
    HINT_CREATE = 162,
    HINT_CHANGE = 163,
    CREATE_ROOM_TITLE = 164,
    ROOM_QUICK_SUB = 165,
    ROOM_HOSTED_BY = 167,
    ROOM_PLAYING = 168,
    WAITING_FOR_PLAYER = 171,
    ROOM_NEXT = 172,
    JOIN_AND_PLAY = 173,
    N_WAITING_TO_PLAY = 174,
    NOBODY_WAITING = 175,
    BUTTON_PLAY_NEXT = 179,
    STOP_WATCHING = 181,
    STOP_WATCHING_HELP = 182,
    PLAY_NEXT = 183,
    PLAY_NEXT_HELP = 184,
    MR_PLAYING = 185,
    MR_LEAVE = 186,
    MR_LEAVE_HELP = 187,
    MR_LEAVE_Q = 188,
    MR_LEAVE_Q_NOTE = 189,
    MR_STAY = 190,
    MR_LEAVE_GO = 191,
    MR_RELAY = 192,
    MR_INTERRUPTED = 193,
};

}  // namespace online_menu::rooms_text
