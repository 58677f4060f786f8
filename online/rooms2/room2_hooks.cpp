// The Rooms 2 test hooks of the front end's test start: create a room
// (OMBREL_ROOM2_CREATE=1) or enter one by its code (OMBREL_ROOM2_ENTER),
// READY's test key (OMBREL_ROOM2_READY, acted on by the seat) and a leave on
// the Nth field of the first match (OMBREL_ROOM2_LEAVE_AT), and WATCH pressed
// once while waiting in the line (OMBREL_ROOM2_WATCH).
#include <cstdlib>

#include "online/online.h"
#include "online/rooms2/room2.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

bool room2_test_hooks_set() { return !env("OMBREL_ROOM2_CREATE").empty() || !env("OMBREL_ROOM2_ENTER").empty(); }

bool room2_test_start(Online& online, const OnlineSettings& settings) {
    if (!room2_test_hooks_set())
        return false;
    online.room2_test_key = env("OMBREL_ROOM2_READY");
    online.room2_leave_at = std::max(0, std::atoi(env("OMBREL_ROOM2_LEAVE_AT").c_str()));
    online.room2_watch_hook = !env("OMBREL_ROOM2_WATCH").empty();
    tr::line why;
    bool ok;
    std::string what;
    if (env("OMBREL_ROOM2_CREATE") == "1") {
        what = "creating a room";
        ok = online.room2_enter(settings, {}, true, why);
    } else {
        const std::string code = env("OMBREL_ROOM2_ENTER");
        what = "entering room " + room2_log_text(code);
        ok = online.room2_join_code(settings, code, why, false);
    }
    online.online_log("(test) " + what + (ok ? std::string() : ": " + tr::render(why, 0)));
    return true;
}

void Online::room2_test_step() {
    if (room2_leave_at <= 0 || room2_leave_done || !session || mode != 3)
        return;
    // Only on the first match, once its start has settled.
    if (room2_first_match_ms < 0)
        room2_first_match_ms = match_start_ms;
    if (match_start_ms != room2_first_match_ms) {
        room2_leave_done = true;
        return;
    }
    if (session->state != 1 || session->frame < std::uint32_t(room2_leave_at))
        return;
    room2_leave_done = true;
    log_direct("online: (test) Leave room");
    room2_leave();
}

void Online::room2_test_watch(std::uint64_t pass) {
    if (!room2_watch_hook || room2_watch_hook_done || pass % 60 != 0 || !room2 || mode == 4)
        return;
    Room2& r = *room2;
    if (r.line_pos <= 0 || !r.has_seat_a || !r.has_seat_b)
        return;
    room2_watch_hook_done = true;
    log_direct("online: (test) Watch");
    r.line_moved = true;
    r.watch_not_before = 0;
    room2_seat_step();
}
