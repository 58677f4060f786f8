#include "online/menus/online_starts.h"

#include "online/online_texts.h"

namespace online_menu {

OnlineStarts default_starts() {
    OnlineStarts s;
    s.find_random = [](Online&, OnlineSettings&, tr::line& why) {
        why = tr::make_line(tr::text{online_text::ONLINE_NOT_READY});
        return false;
    };
    s.random_count = [](Online&, OnlineSettings&) { return -1; };
    s.room2_join_code = [](Online&, OnlineSettings&, const std::string&, tr::line& why, bool) {
        why = tr::make_line(tr::text{online_text::ONLINE_NOT_READY});
        return false;
    };
    s.watch_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why) {
        return o.watch_code_start(st, code, why);
    };
    s.join_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why, bool again) {
        return o.join_code(st, code, again, why);
    };
    return s;
}

OnlineStarts& starts() {
    static OnlineStarts s = default_starts();
    return s;
}

}  // namespace online_menu
