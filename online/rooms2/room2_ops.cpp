// Room operations: the send path, the pending list, READY, Start, the line
// and the creator's settings requests.
#include <cmath>

#include "online/online.h"
#include "online/rooms2/room2.h"

// Tells whether a new op replaces a waiting one. The same op does, and so does its opposite: a new
// "away" removes a waiting "ready", and "join_line" a waiting "leave_line", so a late resend can't
// undo the newer choice.
bool room2_pending_matches(const std::string& new_op, bool new_is_ready_away, const Room2Record::PendingOp& entry) {
    if (entry.op == new_op)
        return true;
    if (new_is_ready_away && (entry.op == "ready" || entry.op == "away"))
        return true;
    if (new_op == "join_line" && entry.op == "leave_line")
        return true;
    return new_op == "leave_line" && entry.op == "join_line";
}

// The body is a list of further members that starts with a comma, or is empty: op "started" with
// match 4 goes out as {"op":"started","n":4}. Without a member id nothing is sent or kept.
void online_rooms2::Client::room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n) {
    if (!o.room2 || o.room2->mid.empty())
        return;
    Room2& r = *o.room2;
    if (keep) {
        const bool ready_away = op == "ready" || op == "away";
        // Erased before the new entry is added, which leaves the newest op at the back of the
        // list; room2_start_pressed relies on that.
        std::erase_if(r.pending, [&](const Room2::PendingOp& p) { return room2_pending_matches(op, ready_away, p); });
        Room2::PendingOp p;
        p.op = op;
        p.body = body;
        p.n = n;
        // The send below counts as the first, and the entry is due again 3 s later.
        p.resend_at = o.now_ms + 3000;
        p.sends = 1;
        p.connecting = r.phase == "CONNECTING";
        r.pending.push_back(std::move(p));
    }
    // An open socket takes the op and there is no request to track. Otherwise the op becomes the
    // last part of the POST's path, and its answer is picked up from room2_requests.
    if (r.socket && r.socket->state() == vfnet::http::Socket::open) {
        r.socket->send("{\"op\":" + json_quote(op) + body + "}", false);
        return;
    }
    Room2Request q;
    q.op = op;
    q.fetch = calls.fetch("POST", calls.lobby_url("/v2/room/" + op), room2_member_body(body), 8000, room2_answer_cap);
    q.sent_at = o.now_ms;
    room2_requests.push_back(std::move(q));
}

void online_rooms2::Client::room2_lobby_error(const std::string& op, const std::string& error) {
    if (!o.room2)
        return;
    auto& pending = o.room2->pending;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->op != op) {
            ++it;
        } else if (error == "busy") {
            // A busy lobby hasn't taken the op, so it stays and waits at least 3 s more; a later
            // time already set is kept.
            it->resend_at = std::max(it->resend_at, o.now_ms + 3000);
            ++it;
        } else {
            // Another error is final for this op, and sending it again is given up.
            it = pending.erase(it);
        }
    }
}

void online_rooms2::Client::room2_set_ready(bool on, const std::string& away_body) {
    if (!o.room2 || o.room2->mid.empty())
        return;
    Room2& r = *o.room2;
    // Set before the send so the screen follows the press at once. Going away while called also
    // marks Start as pressed, after which room2_start_pressed refuses.
    r.ready = on;
    r.ready_changed_at = o.now_ms;
    if (on)
        r.ready_on_at = o.now_ms;
    else if (r.called)
        r.start_pressed = true;
    room2_send_op(on ? "ready" : "away", on ? std::string() : away_body, true, -1);
    if (!o.room2)
        return;
    o.room2->ready = on;
    ++o.room2->view_version;
    room2_log(on ? "Rooms 2: READY: on" : "Rooms 2: READY: off (AWAY)");
}

bool online_rooms2::Client::room2_start_pressed() {
    if (!o.room2 || o.room2->mid.empty() || !o.room2->called || o.room2->start_pressed)
        return false;
    Room2& r = *o.room2;
    r.start_pressed = true;
    ++r.view_version;
    r.ready_on_at = o.now_ms;
    room2_send_op("ready", {}, true, -1);
    // Marks the entry just added as the answer to a call, apart from an ordinary READY.
    if (!o.room2->pending.empty() && o.room2->pending.back().op == "ready")
        o.room2->pending.back().for_call = true;
    // Rounds up for the log: 4200 ms left gives 5, exactly 0 gives 0, and a deadline already
    // passed is held at 0.
    int s = static_cast<int>(std::trunc((o.room2->call_deadline - o.now_ms) / 1000.0 + 0.99));
    if (s < 1)
        s = 0;
    room2_log("Rooms 2: ready (Start pressed, " + std::to_string(s) + " s left)");
    return true;
}

void online_rooms2::Client::room2_line_op(bool join) {
    if (!o.room2 || o.room2->mid.empty())
        return;
    room2_send_op(join ? "join_line" : "leave_line", {}, true, -1);
    room2_log(join ? "Rooms 2: Join the line" : "Rooms 2: Leave line: watching the room, no place in its line");
}

void online_rooms2::Client::room2_post_settings(const std::string& op, const std::string& body, std::int32_t attempt_no) {
    // A newer request for the same op replaces a retry still waiting, which would otherwise put
    // the older settings back.
    std::erase_if(room2_settings_retries, [&](const SettingsRetry& s) { return s.op == op; });
    // One counter serves all the ops, and the latest number is noted for each op. The request
    // carries its own, so an answer to an older request can be told from the newest.
    const std::int32_t generation = ++room2_settings_count;
    bool found = false;
    for (Room2Generation& g : room2_generations)
        if (g.op == op) {
            g.generation = generation;
            found = true;
        }
    if (!found)
        room2_generations.push_back({op, generation});
    Room2Request q;
    q.op = op;
    q.fetch = calls.fetch("POST", calls.lobby_url("/v2/room/settings"), body, 8000, room2_answer_cap);
    q.sent_at = o.now_ms;
    q.body = body;
    q.attempt = attempt_no;
    q.generation = generation;
    room2_requests.push_back(std::move(q));
}
