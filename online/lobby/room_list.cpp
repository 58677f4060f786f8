// The lobby's room list for the browser: GET /v1/online at most every 15 s
// unless forced. The answer is read on the fetch's thread, so the main
// thread only swaps rows in.
#include "net/clock.h"
#include "online/online.h"
#include "online/lobby/room_row.h"

namespace {

bool same_rows(const std::vector<RoomRow>& a, const std::vector<RoomRow>& b) {
    if (a.size() != b.size())
        return false;
    // Compared position by position, so the same rooms in another order count as a change.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!a[i].same_as(b[i]))
            return false;
    return true;
}

}  // namespace

// Does not wait for the network: it takes in a finished fetch, perhaps starts the next one, and
// returns the rows held at that moment.
const std::vector<RoomRow>& online_lobby::Lobby::browse_poll(const OnlineSettings& from, bool force) {
    double t = vfnet::steady_ms();
    if (o.now_ms == 0)
        o.now_ms = t;

    if (browse_fetch && browse_fetch->done.load()) {
        std::vector<RoomRow> old_rows = std::move(o.browse_rows);
        // A moved-from vector has no promised contents, so it is emptied explicitly.
        o.browse_rows.clear();
        std::int32_t old_state = o.browse_state;
        bool old_watch = o.browse_watch;
        std::string old_you = o.browse_you;

        // The pointer form gives null instead of throwing when digested is empty, as it is when
        // the fetch's thread could not start.
        auto* answer = std::any_cast<RoomListAnswer>(&browse_fetch->digested);
        if (answer && answer->parsed) {
            browse_failures = 0;
            o.browse_watch = answer->watch;
            o.browse_rows = std::move(answer->rows);
            o.browse_state = answer->has_rooms ? browse_states::listed : browse_states::no_list;
            // An answer without it keeps the value from an earlier one.
            if (!answer->you.empty())
                o.browse_you = answer->you;
        } else {
            o.browse_state = browse_states::failed;
            ++browse_failures;
            // One failure keeps the old rows on show; a second in a row leaves the list empty. A
            // parsed answer sets the count back to 0.
            if (browse_failures == 1 && !old_rows.empty())
                o.browse_rows = old_rows;
        }
        if (o.browse_state != old_state || o.browse_watch != old_watch || o.browse_you != old_you ||
            !same_rows(o.browse_rows, old_rows))
            ++o.browse_changes;
        browse_fetch.reset();
    }

    std::string base = lobby_base_for(from);
    if (base.empty() || base == "none") {
        if (o.browse_state != browse_states::no_lobby) {
            o.browse_state = browse_states::no_lobby;
            ++o.browse_changes;
        }
        return o.browse_rows;
    }
    // force skips the 15 s wait but not a fetch under way. The time is stamped at the start, so a
    // failed fetch also waits: after one at 20000, the next unforced one starts past 35000.
    if (!browse_fetch && (force || t - browse_last_ms > 15000) && !o.local.game.empty()) {
        browse_last_ms = t;
        if (o.browse_state == browse_states::never)
            o.browse_state = browse_states::asked;
        std::string game = o.local.game;
        // The digest runs on the worker thread, so it gets its own copy of the game name and does
        // not touch the online object.
        browse_fetch = start_fetch("GET", base + "/v1/online", {}, 8000, room_list_cap,
                                   [game](LobbyFetch& f) { f.digested = read_room_list(f.status, f.body, game); });
    }
    return o.browse_rows;
}
