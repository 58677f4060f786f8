#pragma once
// The starts of the online service that the pages call, in one place: the
// online object's own operations where it has them. The quick match and
// Rooms 2 starts refuse with "not ready" until their clients bring them.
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
};

// The process's starts; a test may put its own in and restore them.
OnlineStarts& starts();
OnlineStarts default_starts();

}  // namespace online_menu
