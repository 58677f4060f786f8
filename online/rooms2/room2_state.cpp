// Room states: the order in which they are taken, what each key becomes,
// and the lines that describe the room when it changes.
#include <cmath>
#include <cstdio>

#include "app/settings/settings.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

// Upper clamp for a match number; it fits in an int32, so the conversion in room2_int stays in
// range.
constexpr double max_n = 1073741824.0;  // 2^30

}  // namespace

std::string room2_log_text(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        // The cap counts bytes kept, not bytes read: dropped control characters use up none of it.
        // Bytes from 0x80 up pass unchanged.
        if (out.size() >= room2_log_text_cap)
            break;
        if (c < 0x20 || c == 0x7f)
            continue;
        out.push_back(char(c));
    }
    return out;
}

// Anything but a real number gives missing. The clamp comes before the cast because converting an
// out-of-range double to int32 is undefined. With 0..max_n, 3.9 gives 3 and -5 gives 0, so a
// missing of -1 can't be confused with a value that was read.
std::int32_t room2_int(const json::value& v, double lo, double hi, std::int32_t missing) {
    if (v.kind != json::kind_number || std::isnan(v.number))
        return missing;
    double d = v.number;
    if (d < lo)
        d = lo;
    if (d > hi)
        d = hi;
    return static_cast<std::int32_t>(std::trunc(d));
}

bool room2_true(const json::value& v) { return v.kind == json::kind_boolean && v.boolean; }
bool room2_bool(const json::value& v, bool missing) { return v.kind == json::kind_boolean ? v.boolean : missing; }

bool room2_is_member_id(std::string_view text) { return is_token(text, 0); }

Room2Record::Member room2_read_member(const json::value& v) {
    Room2Record::Member m;
    m.name = clean_online_name(v.member("name").text());
    const json::value& c = v.member("country");
    if (c.kind == json::kind_string && c.str.size() == 2)
        m.country = c.str;
    m.ready = room2_bool(v.member("ready"), true);
    return m;
}

// A ready member ANN from JP adds "ANN/JP/r|", one who is away "ANN/JP/a|".
void room2_member_key(std::string& key, const Room2Record::Member& m) {
    key += m.name;
    key += '/';
    key += m.country;
    key += m.ready ? "/r|" : "/a|";
}

// Flattens the record into one string and compares it with the last, so view_version moves only
// when something in the key changed. A field left out of the key can change without the version
// moving.
void Room2Record::refresh_summary() {
    std::string key;
    key.reserve(summary.size() + 16);
    key += room_name;
    key += '|';
    if (!owner_key.empty())
        key += 'o';
    if (listed)
        key += 'l';
    key += '|';
    key += watch_code;
    key += '|';
    if (has_seat_a)
        room2_member_key(key, seat_a);
    else
        key += "-|";
    if (has_seat_b)
        room2_member_key(key, seat_b);
    else
        key += "-|";
    key += holder;
    key += '|';
    key += std::to_string(streak);
    key += '|';
    key += std::to_string(line_pos);
    if (watcher)
        key += 'w';
    key += ready ? 'R' : 'A';
    key += '|';
    key += std::to_string(watchers);
    key += '|';
    if (has_call) {
        key += std::to_string(call_pos);
        if (called)
            key += 'y';
    } else {
        key += '-';
    }
    key += '|';
    for (const Member& m : line)
        room2_member_key(key, m);
    if (key != summary) {
        summary = std::move(key);
        ++view_version;
    }
}

std::string room2_streak_text(std::int32_t n) {
    if (n <= 0)
        return {};
    if (n == 1)
        return tr::str(tr::text{online_text::ROOM2_STREAK_1});
    const std::string digits = std::to_string(n);
    return tr::format(tr::text{online_text::ROOM2_STREAK}, {{"n", digits}});
}

void online_rooms2::Client::room2_log(std::string_view text) const { o.online_log(text); }

void online_rooms2::Client::room2_take_state(const json::value& state, double sent_at) {
    if (!o.room2 || state.kind != json::kind_object)
        return;
    // Tested before any ordering, so a closed room ends even when the state carrying it is old.
    if (room2_true(state.member("closed"))) {
        room2_out_of_room("closed");
        return;
    }
    Room2& r = *o.room2;
    const json::value& table = state.member("table");
    // Without a table or a numeric n this is -1, which never counts as newer.
    const std::int32_t n = table.kind == json::kind_object ? room2_int(table.member("n"), 0, max_n, -1) : -1;
    const bool newer = n >= 0 && n > r.highest_n;
    const json::value& seq = state.member("seq");
    const bool has_seq = seq.kind == json::kind_number && !std::isnan(seq.number);
    if (has_seq) {
        // An equal seq is applied again; only a lower one is dropped, and a higher match number
        // overrides even that. After seq 12, seq 11 is dropped unless its n exceeds highest_n, and
        // then last_seq goes down to 11.
        if (!newer && r.last_seq > seq.number) {
            char line[128];
            std::snprintf(line, sizeof line, "Rooms 2: a state older than the last (seq %.0f): not applied",
                          std::trunc(seq.number));
            room2_log(line);
            return;
        }
        r.last_seq = seq.number;
    }
    if (newer) {
        // Assigned without max: a new match restarts the time mark even if sent_at is earlier.
        r.last_state_at = sent_at;
        r.highest_n = n;
        room2_apply_state(state);
        return;
    }
    // Only states without a seq are ordered by time and match number. With highest_n 4, n 3 is
    // dropped, while n -1 passes if its time isn't earlier.
    if (!has_seq && (r.last_state_at > sent_at || (n >= 0 && n < r.highest_n))) {
        char line[128];
        std::snprintf(line, sizeof line, "Rooms 2: a state older than the last (match %d, %.0f ms): not applied", n,
                      std::trunc(r.last_state_at - sent_at));
        room2_log(line);
        return;
    }
    // A state let in by its seq may have an earlier time or lower n; max keeps both marks from
    // going back.
    r.last_state_at = std::max(r.last_state_at, sent_at);
    r.highest_n = std::max(r.highest_n, n);
    room2_apply_state(state);
}
