// The Rooms 2 test hooks that the room acts on: a leave on the Nth field of
// the first match (OMBREL_ROOM2_LEAVE_AT) and WATCH pressed once while
// waiting in the line (OMBREL_ROOM2_WATCH); the front end's test start
// (online/test_starts.cpp) reads them.
#include "online/online.h"
#include "online/rooms2/room2.h"

void online_rooms2::Client::room2_test_step() {
    if (o.room2_leave_at <= 0 || room2_leave_done || !o.session || o.mode != online_mode::in_match)
        return;
    // Only on the first match, once its start has settled.
    if (room2_first_match_ms < 0)
        room2_first_match_ms = o.match_start_ms;
    if (o.match_start_ms != room2_first_match_ms) {
        room2_leave_done = true;
        return;
    }
    if (o.session->state != 1 || o.session->frame < std::uint32_t(o.room2_leave_at))
        return;
    room2_leave_done = true;
    o.log_direct("online: (test) Leave room");
    room2_leave();
}

void online_rooms2::Client::room2_test_watch(std::uint64_t pass) {
    if (!o.room2_watch_hook || room2_watch_hook_done || pass % 60 != 0 || !o.room2 || o.mode == online_mode::watching)
        return;
    Room2& r = *o.room2;
    if (r.line_pos <= 0 || !r.has_seat_a || !r.has_seat_b)
        return;
    room2_watch_hook_done = true;
    o.log_direct("online: (test) Watch");
    r.line_moved = true;
    r.watch_not_before = 0;
    room2_seat_step();
}
