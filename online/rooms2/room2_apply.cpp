// An accepted room state, key by key, in the order the seat step and the
// room page rely on.
#include <cmath>
#include <cstdio>

#include "app/settings/settings.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

// The bound is exact as a double and fits std::int32_t, so a huge match number from the lobby is
// clamped before the cast and can't overflow it.
constexpr double max_n = 1073741824.0;  // 2^30

const char* yes_no(bool b) { return b ? "yes" : "no"; }

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }

// Fills two sets: rule_* is what the page shows, and lobby_* is the copy that room2_request_answer
// returns to when a change of rules is refused.
void read_rules(Room2Record& r, const json::value& rules) {
    r.has_rules = true;
    r.rule_side = room2_true(rules.member("side"));
    r.rule_change = room2_true(rules.member("change"));
    r.rule_dural = room2_true(rules.member("dural"));
    r.rule_custom = room2_true(rules.member("custom"));
    // A lobby that doesn't name the stage rule gets it as allowed, while the yes/no rules around
    // it read as no when absent.
    r.rule_stage = room2_bool(rules.member("stage"), true);
    r.rule_max = room2_int(rules.member("max"), 0, 99, 0);
    r.rule_ranking = room2_int(rules.member("ranking"), 0, 2, 2);
    r.lobby_rules_valid = true;
    r.lobby_side = r.rule_side;
    r.lobby_change = r.rule_change;
    r.lobby_dural = r.rule_dural;
    r.lobby_stage = r.rule_stage;
    r.lobby_max = r.rule_max;
    r.lobby_ranking = r.rule_ranking;
}

// The text is also the change test: room2_apply_state logs the rules only when it differs from the
// last one, so a rule not named here can't cause a log line by itself.
std::string rules_description(const Room2Record& r) {
    return std::string("the winner may change side ") + yes_no(r.rule_side) + ", character " + yes_no(r.rule_change) +
           ", Dural " + yes_no(r.rule_dural) + ", players at most " +
           (r.rule_max == 0 ? std::string("no limit") : std::to_string(r.rule_max)) +
           ", the challenger's stage select " + yes_no(r.rule_stage) + ", ranking matches " +
           std::to_string(r.rule_ranking);
}

void read_seat(const json::value& v, Room2Record::Member& seat, bool& taken) {
    taken = v.kind == json::kind_object;
    // An empty seat clears the member, so the name of whoever sat there before can't match in the
    // holder and pair steps.
    seat = taken ? room2_read_member(v) : Room2Record::Member{};
}

}  // namespace

// Serves as the change test in step 10 too, so whatever goes in here decides when a state is
// logged. It needs o.room2 to be set.
std::string online_rooms2::Client::room2_description() const {
    const Room2& r = *o.room2;
    std::string line_names;
    for (std::size_t i = 0; i < r.line.size(); ++i) {
        if (i)
            line_names += ',';
        line_names += r.line[i].name;
        // An asterisk marks a player in line who isn't ready: "ann,bob*" means that bob is away.
        if (!r.line[i].ready)
            line_names += '*';
    }
    std::string place;
    // Position 0 is the table and positive numbers are places in line: 2 with three names gives
    // "in line, 2 of 3".
    if (r.line_pos == 0)
        place = "at the table, side " + r.you_side;
    else if (r.watcher)
        place = "watching, not in line";
    else
        place = "in line, " + std::to_string(r.line_pos) + " of " + std::to_string(r.line.size());
    std::string suffix;
    if (r.has_call && r.called)
        suffix = ", getting ready";
    else if (r.has_call)
        suffix = ", " + std::to_string(r.call_pos) + " in line getting ready";
    if (!r.ready)
        suffix += " (AWAY)";
    char buf[400];
    // snprintf stops at 399 characters and still ends the text, so a long line of names is cut
    // short and can't overrun buf.
    std::snprintf(buf, sizeof buf, "Rooms 2: room %s: %s %s vs %s, streak %d (%s), match %d; line [%s]; this player %s%s",
                  o.room_code_text().c_str(), r.phase.c_str(), r.has_seat_a && !r.seat_a.name.empty() ? r.seat_a.name.c_str() : "-",
                  r.has_seat_b && !r.seat_b.name.empty() ? r.seat_b.name.c_str() : "-", r.streak,
                  r.holder.empty() ? "-" : r.holder.c_str(), r.match_n, line_names.c_str(), place.c_str(),
                  suffix.c_str());
    return buf;
}

// Needs o.room2 to be set. Old values are saved just before they are overwritten, because later
// steps compare old with new. A missing rules object or watch code keeps what was known, while
// many other missing fields fall back to the default given at their read.
void online_rooms2::Client::room2_apply_state(const json::value& state) {
    Room2& r = *o.room2;
    // 1. The room.
    const json::value& room = state.member("room");
    r.room_name = online_menu::clean_room_name(room.member("name").text());
    r.listed = room2_true(room.member("listed"));
    r.ready_ms = room2_int(room.member("ready_ms"), 1000, 120000, 15000);
    const json::value& rules = room.member("rules");
    if (rules.kind == json::kind_object) {
        read_rules(r, rules);
        std::string text = rules_description(r);
        if (text != r.rules_text) {
            r.rules_text = std::move(text);
            room2_log("Rooms 2: the room's rules, as the lobby has them: " + r.rules_text);
        }
    }

    // 2. The table.
    const json::value& table = state.member("table");
    read_seat(table.member("a"), r.seat_a, r.has_seat_a);
    read_seat(table.member("b"), r.seat_b, r.has_seat_b);
    // The phase is cut and cleaned like a log text and compared as a word; one that is unknown
    // here simply matches none of the tests.
    r.phase = room2_log_text(table.member("phase").text());
    const json::value& hc = table.member("hc");
    // has_hc tells a lobby that sent false from one that sent nothing.
    r.has_hc = hc.kind == json::kind_boolean;
    r.hc = r.has_hc && hc.boolean;
    r.streak = room2_int(table.member("streak"), 0, 9999, 0);
    r.holder = room2_log_text(table.member("holder").text());
    r.match_n = room2_int(table.member("n"), 0, max_n, 0);
    const json::value& last = table.member("last");
    // Without a last match this is -1, which keeps step 10 from logging an end.
    const std::int32_t last_n = last.kind == json::kind_object ? room2_int(last.member("n"), 0, max_n, -1) : -1;
    r.last_result = room2_log_text(last.member("result").text());
    r.last_why = room2_log_text(last.member("why").text());
    r.last_winner = room2_log_text(last.member("winner").text());
    r.last_twice = room2_true(last.member("twice"));

    // 3. The bar.
    const json::value& you = state.member("you");
    const json::value& bar = you.member("bar");
    std::string bar_name = bar.kind == json::kind_object ? clean_online_name(bar.member("name").text()) : std::string();
    // Logged once for each new name. The name is stored below even when empty, so a later bar
    // against the same player is logged again.
    if (!bar_name.empty() && bar_name != r.bar_name) {
        const std::int32_t ms = room2_int(bar.member("ms"), 0, 10000000, 0);
        room2_log("Rooms 2: passed over in the line while " + bar_name +
                  " is at the table (the two couldn't connect twice in a row), " + std::to_string(ms / 1000) +
                  " s at most");
    }
    r.bar_name = std::move(bar_name);

    // 4. The line and this player's place.
    const json::value& line = state.member("line");
    r.line.clear();
    for (const json::value& e : line.items)
        r.line.push_back(room2_read_member(e));
    // Both old values must be read before the two lines below replace them; step 12 needs old_pos
    // as well.
    const std::int32_t old_pos = r.line_pos;
    const bool was_watcher = r.watcher;
    r.line_pos = room2_int(you.member("pos"), -1, 99, -1);
    r.watcher = room2_true(you.member("watcher"));
    // Marks a move out of the play order: becoming a watcher, or going from the table back into
    // the line. From 0 to 2 sets it, from 3 to 2 doesn't. It is only ever set here, not cleared.
    if ((r.watcher && !was_watcher) || (old_pos == 0 && r.line_pos > 0))
        r.line_moved = true;
    r.watchers = room2_int(state.member("watchers"), 0, 99, 0);

    // 5. The match object and the holder's side.
    const json::value& match = table.member("match");
    if (match.kind == json::kind_object) {
        r.match_no = room2_int(match.member("n"), 0, max_n, -1);
        r.match_streak = room2_int(match.member("streak"), 0, 9999, 0);
        r.match_holder = clean_online_name(match.member("holder").text());
    } else {
        r.match_no = -1;
        r.match_streak = 0;
        r.match_holder.clear();
    }
    // The holder's side is worked out for the match in match_no and then kept. While that match
    // runs, the table's holder gives it directly. Later the table may have moved on, so a side
    // already recorded stands: if match 7 was noted with "a", a state with table number 8 and
    // match 7 still says "a".
    const bool running = r.phase == "PLAYING" || r.phase == "DECIDED" || r.phase == "CONNECTING";
    if (r.match_no == -1) {
        r.holder_side.clear();
        r.holder_side_n = -1;
    } else if (r.match_no == r.match_n && running) {
        r.holder_side = r.holder == "a" || r.holder == "b" ? r.holder : std::string();
        r.holder_side_n = r.match_no;
    } else if (r.match_no != r.holder_side_n) {
        // For a match not seen running, only the names are left to go by. If both seats carry the
        // holder's name, the side stays empty.
        const bool on_a = !r.match_holder.empty() && r.match_holder == r.seat_a.name;
        const bool on_b = !r.match_holder.empty() && r.match_holder == r.seat_b.name;
        r.holder_side = on_a && !on_b ? "a" : on_b && !on_a ? "b" : "";
        r.holder_side_n = r.match_no;
    }

    // 6. The pair at the table.
    if (r.has_seat_a && r.has_seat_b) {
        std::string key = r.seat_a.name + "|" + r.seat_b.name;
        const bool connecting = r.phase == "CONNECTING";
        // A rematch of the same two has the same key, so a new match number in CONNECTING counts
        // as a change too. With ann and bob at match 4, the first CONNECTING state counts, its
        // repeats don't, and match 5 counts again.
        const bool new_attempt = connecting && r.match_n != r.pair_counted_n;
        if (new_attempt || key != r.pair_key) {
            ++r.pair_changes;
            if (connecting)
                r.pair_counted_n = r.match_n;
            r.pair_key = std::move(key);
            // When watch_at is later than the previous state, the change is marked as seen at
            // once. state_at must still hold the previous state's time here, which is why it is
            // renewed only after this step.
            if (o.mode == online_mode::watching && r.watch_at > r.state_at)
                r.pair_changes_seen = r.pair_changes;
        }
    }
    r.state_at = o.now_ms;

    // 7. This player: side, READY as shown, the seat.
    r.you_side = room2_log_text(you.member("side").text());
    // The lobby's own word is kept apart from the shown one, because still_wanted and step 12 need
    // it without the pending operations.
    r.lobby_ready = room2_bool(you.member("ready"), true);
    r.ready = r.lobby_ready;
    for (const Room2::PendingOp& p : r.pending) {
        if (p.op == "ready")
            r.ready = true;
        else if (p.op == "away")
            r.ready = false;
    }
    const json::value& seat = you.member("seat");
    const json::value& token = seat.member("token");
    // A seat without a token doesn't count. When there is none, the seat_* and peer fields keep
    // their old contents, so has_seat must be checked before they are read.
    r.has_seat = seat.kind == json::kind_object && token.kind == json::kind_string && !token.str.empty();
    if (r.has_seat) {
        r.seat_token = token.str.substr(0, 256);
        r.seat_role = room2_log_text(seat.member("role").text());
        r.seat_side = room2_log_text(seat.member("side").text());
        r.seat_as = room2_log_text(seat.member("as").text());
        const std::string wkey = seat.member("wkey").text();
        // A malformed key becomes empty, and step 13 then publishes nothing.
        r.seat_wkey = is_token(wkey, 32) ? wkey : std::string();
        const json::value& peer = seat.member("peer");
        r.peer = room2_read_member(peer);
        r.peer_cands.clear();
        for (const json::value& c : peer.member("cands").items)
            if (c.kind == json::kind_string && r.peer_cands.size() < 16)
                r.peer_cands.push_back(c.str.substr(0, 128));
        r.peer_relay = peer.member("relay").text().substr(0, 128);
        r.seat_n = room2_int(seat.member("n"), 0, max_n, 0);
    }

    // 8. The line flag and the seat's bookkeeping.
    if (r.line_pos > 0)
        r.was_in_line = true;
    else if (r.line_pos == 0 && !r.has_seat)
        r.was_in_line = false;
    // The lobby's number for the match of the running session. room2_session_ended prefers it when
    // it reports a result.
    if (r.seated && r.has_seat && r.seat_token == r.session_token)
        r.confirmed_n = r.match_n;
    // The same token seen again is the seat whose session already ended, so the flag holds until
    // the lobby takes that seat back or gives another.
    if (r.session_ended && (!r.has_seat || r.seat_token != r.ended_token))
        r.session_ended = false;

    // 9. The call, the watch code, the change key.
    const json::value& call = state.member("ready");
    r.has_call = call.kind == json::kind_object;
    if (r.has_call) {
        r.called = room2_true(call.member("you"));
        r.call_pos = room2_int(call.member("pos"), 0, 99, 0);
        // The lobby sends the time left, not a clock time, so the two clocks needn't agree. It is
        // held to ten minutes.
        r.call_deadline = o.now_ms + room2_int(call.member("deadline_ms"), 0, 600000, 0);
    } else {
        r.called = false;
        r.call_pos = 0;
    }
    const json::value& watch = state.member("watch");
    if (watch.kind == json::kind_string)
        r.watch_code = is_room_code(watch.str) ? watch.str : std::string();
    // Saved before the flag is set, so that step 12 can tell the first state of a room from a
    // later one.
    const bool had_state = r.has_state;
    r.has_state = true;
    r.refresh_summary();

    // 10. The description and the last result, on change.
    std::string description = room2_description();
    if (description != room2_last_description) {
        room2_last_description = description;
        room2_log(description);
    }
    // The lobby repeats the last match in later states; the stored number keeps its end to one log
    // line.
    if (last_n >= 0 && last_n != r.last_logged_n) {
        r.last_logged_n = last_n;
        std::string text = "Rooms 2: match " + std::to_string(last_n) + " ended: " + r.last_result;
        if (!r.last_why.empty())
            text += " (" + r.last_why + ")";
        if (!r.last_winner.empty())
            text += ", side " + r.last_winner;
        room2_log(text);
    }

    // 11. A forfeit won at the table.
    if (r.last_result == "forfeit" && r.line_pos == 0 && !r.opponent_name.empty()) {
        r.notice_kind = 5;
        r.notice_name = r.opponent_name;
        r.notice_until = o.now_ms + 4000;
    }

    // 12. Leaving the table after a match that never started.
    if (old_pos == 0 && had_state && r.last_result == "void" && r.last_why == "connect") {
        const std::string peer = clean_online_name(o.peer_name);
        if (r.line_pos != 0 && !r.lobby_ready) {
            std::string text = "Rooms 2: the lobby set this player AWAY (its session didn't start in time)";
            if (r.last_twice)
                text += "; the second time in a row with " + peer + ": the two kept apart a while";
            room2_log(text);
            o.messages.push_back({online_message::room_notice, r.last_twice ? tr::make_line(tr::text{online_text::ROOM2_PAIR_BARRED},
                                                                {{"name", literal(peer)}})
                                                : tr::make_line(tr::text{online_text::ROOM2_SET_AWAY})});
        } else if (r.line_pos == 0 && r.last_twice) {
            room2_log("Rooms 2: couldn't connect with " + peer +
                      " twice in a row: the lobby keeps the two apart a while");
            o.messages.push_back(
                {3, tr::make_line(tr::text{online_text::ROOM2_PAIR_BARRED_STAY}, {{"name", literal(peer)}})});
        }
    }

    // 13. Publishing the table's match for watchers.
    if (r.seated && r.has_seat && r.seat_token == r.session_token && o.is_host && o.watch_key.empty() &&
        !r.seat_wkey.empty()) {
        o.watch_key = r.seat_wkey;
        o.watch_code = r.watch_code;
        if (o.mode == online_mode::in_match && o.session)
            calls.publish_watch();
    }

    // 14. The seat.
    room2_seat_step();
}
