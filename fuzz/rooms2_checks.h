#pragma once
// The ranges a Rooms 2 record keeps whatever the lobby said: counts within
// the lobby's bounds, tokens of their forms, texts cut to their lengths.
#include <cstdlib>
#include <string>

#include "online/online_text.h"
#include "online/rooms2/room2.h"
#include "online/rooms2/room2_record.h"

namespace rooms2_fuzz {

inline void check(bool ok) {
    if (!ok)
        std::abort();
}

inline bool token_or_empty(const std::string& s, std::size_t n) { return s.empty() || is_token(s, n); }

inline void check_member(const Room2Record::Member& m) {
    check(m.name.size() <= 10);
    check(m.country.empty() || m.country.size() == 2);
}

// `member`: the lobby has taken the player in (a member id and key are kept).
inline void check_record(const Room2Record& r, bool member = true) {
    check(r.line_pos >= -1 && r.line_pos <= 99);
    check(r.watchers >= 0 && r.watchers <= 99);
    check(r.call_pos >= 0 && r.call_pos <= 99);
    check(r.streak >= 0 && r.streak <= 9999);
    check(r.match_n >= 0 && r.match_n <= (1 << 30));
    check(r.ready_ms >= 1000 && r.ready_ms <= 120000);
    check(r.rule_max >= 0 && r.rule_max <= 99);
    check(r.rule_ranking >= 0 && r.rule_ranking <= 2);
    if (member) {
        check(room2_is_member_id(r.mid));
        check(is_token(r.mkey, 32));
    }
    check(token_or_empty(r.owner_key, 32));
    check(token_or_empty(r.seat_wkey, 32));
    check(r.watch_code.empty() || is_room_code(r.watch_code));
    check(r.room_name.size() <= 16);
    check(r.bar_name.size() <= 10 && r.match_holder.size() <= 10);
    for (const std::string* s : {&r.phase, &r.holder, &r.you_side, &r.last_result, &r.last_why, &r.last_winner,
                                 &r.seat_as, &r.seat_role, &r.seat_side})
        check(s->size() <= room2_log_text_cap);
    check(r.seat_token.size() <= 256 && r.peer_relay.size() <= 128 && r.peer_cands.size() <= 16);
    check_member(r.seat_a);
    check_member(r.seat_b);
    check_member(r.peer);
    for (const Room2Record::Member& m : r.line)
        check_member(m);
}

}  // namespace rooms2_fuzz
