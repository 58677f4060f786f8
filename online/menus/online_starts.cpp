/*
 * Fills a table of callable starts that the menu pages go through instead of calling the online
 * object directly. Most entries forward straight to a member of that object; three go through
 * templates that test at compile time whether the member exists and otherwise refuse. One table,
 * built on first use, is shared by the callers of starts(), so replacing an entry there changes
 * what later calls do.
 */
#include "online/menus/online_starts.h"

#include "online/online_texts.h"

namespace online_menu {

namespace {

bool not_ready(tr::line& why) {
    why = tr::make_line(tr::text{online_text::ONLINE_NOT_READY});
    return false;
}

// The online object's own start where it has one (the quick match and
// Rooms 2 clients bring theirs), else a refusal.
template <class O>
bool find_random(O& o, const OnlineSettings& s, tr::line& why) {
    // The test depends on O, so the branch not taken is never instantiated. Outside a template,
    // the call to an absent member would not compile.
    if constexpr (requires { o.find_random(s, why); })
        return o.find_random(s, why);
    else
        return not_ready(why);
}

template <class O>
int random_count(O& o, const OnlineSettings& s) {
    if constexpr (requires { o.random_count(s); })
        return static_cast<int>(o.random_count(s));
    else
        return -1;
}

template <class O>
bool room2_join_code(O& o, const OnlineSettings& s, const std::string& code, tr::line& why, bool from_watch) {
    if constexpr (requires { o.room2_join_code(s, code, why, from_watch); })
        return o.room2_join_code(s, code, why, from_watch);
    else
        return not_ready(why);
}

}  // namespace

OnlineStarts default_starts() {
    OnlineStarts s;
    s.find_random = [](Online& o, OnlineSettings& st, tr::line& why) { return find_random(o, st, why); };
    s.random_count = [](Online& o, OnlineSettings& st) { return random_count(o, st); };
    s.room2_join_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why, bool from_watch) {
        return room2_join_code(o, st, code, why, from_watch);
    };
    s.watch_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why) {
        return o.watch_code_start(st, code, why);
    };
    // The object takes `again` before `why`, the reverse of this entry's own order.
    s.join_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why, bool again) {
        return o.join_code(st, code, again, why);
    };
    s.host_code = [](Online& o, OnlineSettings& st, const std::string& code, tr::line& why) {
        return o.host_code(st, code, why);
    };
    s.host = [](Online& o, OnlineSettings& st, tr::line& why) { return o.host(st, why); };
    s.join = [](Online& o, OnlineSettings& st, tr::line& why) { return o.join(st, why); };
    s.room2_enter = [](Online& o, const OnlineSettings& st, const std::string& code, bool create, tr::line& why) {
        return o.room2_enter(st, code, create, why);
    };
    return s;
}

// Returned by reference, so callers can assign entries; default_starts() builds a fresh table to
// restore from.
OnlineStarts& starts() {
    static OnlineStarts s = default_starts();
    return s;
}

}  // namespace online_menu
