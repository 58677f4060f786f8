// The test hooks that start an attempt from the environment, which the
// front end's test start calls once the online identity exists: through
// the lobby OMBREL_RANDOM=1, OMBREL_HOST_CODE=[CODE] (empty: the lobby
// chooses) and OMBREL_JOIN_CODE=CODE; in Rooms 2 a room created
// (OMBREL_ROOM2_CREATE=1) or entered by its code (OMBREL_ROOM2_ENTER), with
// READY's test key (OMBREL_ROOM2_READY, acted on by the seat), a leave on
// the Nth field of the first match (OMBREL_ROOM2_LEAVE_AT) and WATCH pressed
// once while waiting in the line (OMBREL_ROOM2_WATCH).
#include <algorithm>
#include <cstdlib>

#include "online/online.h"
#include "online/online_text.h"
#include "online/rooms2/room2.h"

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

bool lobby_test_hooks_set() {
    const char* random = std::getenv("OMBREL_RANDOM");
    return (random && *random && *random != '0') || std::getenv("OMBREL_HOST_CODE") ||
           std::getenv("OMBREL_JOIN_CODE");
}

bool lobby_test_start(Online& online, const OnlineSettings& settings) {
    const char* random = std::getenv("OMBREL_RANDOM");
    const char* host = std::getenv("OMBREL_HOST_CODE");
    const char* join = std::getenv("OMBREL_JOIN_CODE");
    tr::line why;
    bool ok = false;
    std::string what;
    if (random && *random && *random != '0') {
        what = "finding a random opponent";
        ok = online.find_random(settings, why);
    } else if (host) {
        what = std::string("hosting with a room code") + (*host ? " (asking for " + code_text(normalise_code(host)) + ")" : "");
        ok = online.host_code(settings, host, why);
    } else if (join) {
        what = "joining room " + std::string(join);
        ok = online.join_code(settings, join, false, why);
    } else {
        return false;
    }
    online.online_log("(test) " + what + (ok ? "" : ": " + tr::render(why, 0)));
    return true;
}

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
