#pragma once
// The "Copied" note of the room code: COPY CODE on the room page and on the
// room code screen both write it and both renderers read it, so a copy made
// on either page counts on the other. One note per menu host (a process may
// run several), read on the host's own clock. Main thread only.
#include <cstdint>

#include "online/online.h"
#include "ui/menu.h"

namespace online_menu {

// How long the note shows after a copy.
inline constexpr std::uint64_t copy_note_ms = 4000;

struct CopyNote {
    std::uint64_t copied_until = 0;    // the host's tick the note shows until
    std::int32_t copied_attempt = 0;   // Online::attempt at the copy
};

// The note of this menu host; zero until its first copy.
CopyNote& copy_note(const ui::game_menu& menu);
// Back to zero (tests, or a host going away).
void forget_copy_note(const ui::game_menu& menu);

// The host's clock: game_menu::ticks, SDL's 64-bit tick when unset.
std::uint64_t menu_ticks(const ui::game_menu& menu);

// The room code with its hyphen onto the clipboard, the note started, and a
// rebuild asked at its end so it goes without input. Nothing without a
// 6-letter code. The action of both COPY CODE rows.
void copy_room_code(Online& online, ui::game_menu& menu);

// True while the note shows: before its end on the host's clock and while
// the online object is still in the attempt of the copy.
bool copy_note_showing(const Online& online, const ui::game_menu& menu);

}  // namespace online_menu
