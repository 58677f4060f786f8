#pragma once
// The Rooms 2 client's own helpers: reading the lobby's values defensively,
// the member and change keys, the pending list's replace rule and the kept
// membership file. Online's Rooms 2 members (online/online.h) use them.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/json/json.h"
#include "base/safe_file.h"
#include "online/rooms2/room2_record.h"

// Every answer the Rooms 2 client takes is at most this long; a longer
// socket text is dropped unread.
inline constexpr std::size_t room2_answer_cap = 65536;
// A lobby text in a log line: at most this many bytes.
inline constexpr std::size_t room2_log_text_cap = 64;

// The text with control bytes dropped, cut to 64 bytes: a lobby's word may
// stand in a log line but cannot forge or flood one.
std::string room2_log_text(std::string_view text);
// A number clamped as a double to lo..hi and then cut to a whole number;
// `missing` for any other kind (or a number that is not one).
std::int32_t room2_int(const json::value& v, double lo, double hi, std::int32_t missing);
bool room2_true(const json::value& v);
// A bool's value, `missing` for any other kind.
bool room2_bool(const json::value& v, bool missing);

Room2Record::Member room2_read_member(const json::value& v);
// name "/" country, then "/r|" when ready, "/a|" when not.
void room2_member_key(std::string& key, const Room2Record::Member& m);
// The entry gives way to the new operation: the same op, the other half of
// ready/away or of join_line/leave_line.
bool room2_pending_matches(const std::string& new_op, bool new_is_ready_away, const Room2Record::PendingOp& entry);
// 1 to 64 hexadecimal digits.
bool room2_is_member_id(std::string_view text);

// The kept membership: one line "code mid mkey owner-or-dash ms\n".
struct Room2Place {
    std::string code, mid, mkey, owner;
    double written_ms = 0;
};
// False when the file is missing or its line is short.
bool room2_read_place(const std::string& path, Room2Place& out);
// The line written whole under a temporary, readable by the user alone; a
// failure is logged with its reason.
bool room2_write_place(const std::string& path, const std::string& line, double now_ms, const SaveFileOps& ops = {});
// Milliseconds since 1970 by the system clock.
double room2_wall_ms();
