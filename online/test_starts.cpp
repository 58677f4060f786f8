// The test hooks that start a lobby attempt from the environment:
// OMBREL_RANDOM=1, OMBREL_HOST_CODE=[CODE] (empty: the lobby chooses) and
// OMBREL_JOIN_CODE=CODE. The front end's test start calls it once the
// online identity exists.
#include <cstdlib>

#include "online/online.h"
#include "online/online_text.h"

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
