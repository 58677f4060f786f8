#pragma once
// The starts of the online service that the pages call, in one place: the
// online object's own operations. Quick match, its player count and the
// Rooms 2 join are taken from the object when it has them, and refuse with
// "not ready" (the count: -1) while it does not.
#include <functional>
#include <string>

#include "online/online.h"

namespace online_menu {

struct OnlineStarts {
    std::function<bool(Online&, OnlineSettings&, tr::line&)> find_random;
    // The quick match players the lobby last counted; -1 until it answered.
    std::function<int(Online&, OnlineSettings&)> random_count;
    std::function<bool(Online&, OnlineSettings&, const std::string& code, tr::line&, bool from_watch)>
        room2_join_code;
    std::function<bool(Online&, OnlineSettings&, const std::string& code, tr::line&)> watch_code;
    std::function<bool(Online&, OnlineSettings&, const std::string& code, tr::line&, bool again)> join_code;
    std::function<bool(Online&, OnlineSettings&, const std::string& code, tr::line&)> host_code;
    std::function<bool(Online&, OnlineSettings&, tr::line&)> host;
    std::function<bool(Online&, OnlineSettings&, tr::line&)> join;
    // Rooms 2: create (an empty code) or enter a room.
    std::function<bool(Online&, const OnlineSettings&, const std::string& code, bool create, tr::line&)> room2_enter;
};

// The process's starts; a test may put its own in and restore them.
OnlineStarts& starts();
OnlineStarts default_starts();

}  // namespace online_menu
