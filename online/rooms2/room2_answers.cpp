// The lobby's answers to a member: socket messages, request answers with
// the settings re-posts, the resends of pending operations and the READY
// the room page shows.
#include <cmath>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

bool is_string(const json::value& v) { return v.kind == json::kind_string; }

// The operation is still waiting for the lobby to show it taken.
bool still_wanted(const Room2Record& r, const Room2Record::PendingOp& p) {
    // The test reads lobby_ready and not ready, because ready already has the pending operations
    // laid over it and would make an entry confirm itself.
    if (p.op == "away")
        return r.has_state && !r.watcher && r.lobby_ready;
    // A ready sent for a call lasts as long as the call does, since lobby_ready may be true
    // already and would prove nothing; any other ready ends once the lobby shows the player ready.
    if (p.op == "ready")
        return r.has_state && !r.watcher && (p.for_call ? r.called : !r.lobby_ready);
    if (p.op == "result")
        return r.has_state && r.match_n == p.n && (r.phase == "PLAYING" || r.phase == "DECIDED");
    // During CONNECTING the send count doesn't matter. Once the phase is PLAYING, an entry with
    // connecting set is done, and one without it stays until its send count reaches 3.
    if (p.op == "started")
        return r.seated && r.match_n == p.n &&
               (r.phase == "CONNECTING" || (r.phase == "PLAYING" && !p.connecting && p.sends < 3));
    if (p.op == "join_line")
        return r.has_state && r.watcher;
    if (p.op == "leave_line")
        return r.has_state && !r.watcher;
    // An op with no rule above counts as settled, so room2_resend_step drops it at its next pass.
    return false;
}

}  // namespace

// Returns false when the room is gone, and the caller must then leave it alone. The tests run in
// order and the first match decides: a message that carries a state has its other keys ignored.
bool online_rooms2::Client::room2_socket_message(const json::value& m) {
    const json::value& state = m.member("state");
    if (state.kind == json::kind_object) {
        // The first state on a new socket is taken with no memory of the last one: sequence -1 and
        // a time before any clock value, so the old connection's numbering isn't held against it.
        if (o.room2->socket_fresh) {
            o.room2->socket_fresh = false;
            o.room2->last_seq = -1;
            o.room2->last_state_at = -1e18;
        }
        room2_take_state(state, o.now_ms);
        // Taking a state can itself end the room, so the result is read from the pointer
        // afterwards.
        return o.room2 != nullptr;
    }
    if (is_string(m.member("removed"))) {
        room2_out_of_room(m.member("removed").str);
        return false;
    }
    if (room2_true(m.member("closed"))) {
        room2_out_of_room("closed");
        return false;
    }
    const json::value& error = m.member("error");
    if (is_string(error)) {
        const std::string op = m.member("op").text();
        room2_log("Rooms 2: the lobby said " + room2_log_text(error.str) + " to " + room2_log_text(op));
        if (error.str == "no_room" || error.str == "off") {
            room2_out_of_room("closed");
            return false;
        }
        room2_lobby_error(op, error.str);
    }
    return true;
}

bool online_rooms2::Client::room2_handle_requests() {
    for (std::size_t i = 0; i < room2_requests.size();) {
        // Status, body and error are read only after done is set; until then the request keeps its
        // place in the list.
        if (!room2_requests[i].fetch || !room2_requests[i].fetch->done.load()) {
            ++i;
            continue;
        }
        // The request is moved out and erased before it is answered, so the handler may add to or
        // clear the list while it still reads q. The index stays put because the next entry slides
        // into it.
        const Room2Request q = std::move(room2_requests[i]);
        room2_requests.erase(room2_requests.begin() + std::ptrdiff_t(i));
        const Room2Answer a{q.fetch->status, q.fetch->body, q.fetch->error};
        if (!room2_request_answer(q, a) || !o.room2)
            return false;
    }
    return true;
}

bool online_rooms2::Client::room2_request_answer(const Room2Request& q, const Room2Answer& a) {
    json::value v;
    const bool parsed = json::parse(a.body, v);
    const std::string reason = a.status != 0 ? "the lobby said " + std::to_string(a.status) : room2_log_text(a.error);
    if (q.op == "settings" || q.op == "rules") {
        // A 200 counts as taken unless it says "ok": false outright; a missing ok is enough. A 404
        // with a JSON body and any 410 also end the re-posting, and the code further down decides
        // what they mean for the room.
        const bool ok = (parsed && a.status == 200 && !(v.member("ok").kind == json::kind_boolean && !v.member("ok").boolean)) ||
                        (parsed && a.status == 404) || a.status == 410;
        if (!ok) {
            // Stays false when no generation is recorded for this op, and then nothing is sent
            // again.
            bool newest = false;
            for (const Room2Generation& g : room2_generations)
                if (g.op == q.op)
                    newest = g.generation == q.generation;
            const bool again = a.status != 403 && q.attempt <= 4 && newest;
            // Attempts 1, 2, 3 and 4 are followed by waits of 3, 6, 12 and 24 s; attempt 5 has no
            // successor. The max keeps the shift count from going negative.
            const long long secs = 3LL << std::max(0, q.attempt - 1);
            if (again) {
                // At most one retry per op waits, so an older body can't go out beside this one.
                std::erase_if(room2_settings_retries, [&](const SettingsRetry& s) { return s.op == q.op; });
                room2_settings_retries.push_back({q.op, q.body, q.generation, q.attempt, o.now_ms + 1000.0 * double(secs)});
            }
            room2_log("Rooms 2: the room's " + q.op + " not taken (" + reason + "): " +
                      (again ? "sent again in " + std::to_string(secs) + " s"
                             : newest ? std::string("given up") : std::string("a newer one went after it")));
            // When the newest rules are given up, the page goes back to the copy that read_rules
            // kept from the lobby's last state. Without such a copy the shown rules stay.
            if (q.op == "rules" && !again && newest && o.room2 && o.room2->lobby_rules_valid) {
                Room2& r = *o.room2;
                r.rule_side = r.lobby_side;
                r.rule_change = r.lobby_change;
                r.rule_dural = r.lobby_dural;
                r.rule_stage = r.lobby_stage;
                r.rule_max = r.lobby_max;
                r.rule_ranking = r.lobby_ranking;
                ++r.view_version;
                room2_log("Rooms 2: the room's rules shown as the lobby has them again");
                if (a.status == 403)
                    o.messages.push_back({online_message::toast, tr::make_line(tr::text{online_text::ROOM2_RULES_OWNER_ONLY})});
            }
            // A settings post that failed never reaches the membership checks below; one that was
            // taken goes on and has its state read like any other answer.
            return true;
        }
    }
    if (!o.room2)
        return false;
    if (parsed && a.status == 410) {
        room2_out_of_room(v.member("why").text());
        return false;
    }
    const std::string error = v.member("error").text();
    if (parsed && a.status == 404 && (error == "no_room" || error == "off" || error == "not_member")) {
        room2_out_of_room(error == "not_member" ? "gone" : "closed");
        return false;
    }
    if (parsed && a.status == 200) {
        if (room2_true(v.member("closed"))) {
            room2_out_of_room("closed");
            return false;
        }
        // The state is dated by when the request was sent, the earliest moment the lobby can have
        // made it, and not by when the answer came in.
        room2_take_state(v.member("state"), q.sent_at);
        if (!o.room2)
            return false;
        const json::value& ok = v.member("ok");
        if (ok.kind == json::kind_boolean && !ok.boolean) {
            room2_log("Rooms 2: the lobby said " + room2_log_text(error) + " to " + q.op);
            room2_lobby_error(q.op, error);
        } else if (q.op == "result" || q.op == "started") {
            // For these two the lobby's yes is enough. Other pending operations stay until a state
            // shows them taken, as still_wanted tells.
            std::erase_if(o.room2->pending, [&](const Room2::PendingOp& p) { return p.op == q.op; });
        }
        return true;
    }
    // Any other status leaves the pending entry in place, so room2_resend_step tries again later.
    room2_log("Rooms 2: " + q.op + ": " + (a.status == 0 ? room2_log_text(a.error)
                                           : a.status == 429 ? std::string("the lobby's busy: later")
                                                             : "the lobby said " + std::to_string(a.status)));
    return true;
}

void online_rooms2::Client::room2_resend_step() {
    Room2& r = *o.room2;
    for (std::size_t i = 0; i < r.pending.size();) {
        Room2::PendingOp& p = r.pending[i];
        if (!still_wanted(r, p)) {
            r.pending.erase(r.pending.begin() + std::ptrdiff_t(i));
            continue;
        }
        bool in_flight = false;
        for (const Room2Request& q : room2_requests)
            if (q.op == p.op)
                in_flight = true;
        // A request for the same op that is still under way holds back the resend, even when its
        // time has come.
        if (o.now_ms < p.resend_at || in_flight) {
            ++i;
            continue;
        }
        if (p.sends < 5) {
            // The wait doubles with the count before this send: from 1 the next wait is 6 s, then
            // 12, 24 and 48 s. An entry at 5 sends is given up once its last wait is over.
            p.resend_at = o.now_ms + 3000.0 * double(1 << p.sends);
            ++p.sends;
            room2_log("Rooms 2: " + p.op + " sent again (" + std::to_string(p.sends) + ")");
            // p refers into r.pending, so the texts are copied before a call that may change that
            // list.
            const std::string op = p.op, body = p.body;
            room2_send_op(op, body, false, -1);
            ++i;
        } else {
            room2_log("Rooms 2: " + p.op + " not seen taken after " + std::to_string(p.sends) +
                      " tries: given up (the lobby's word stands)");
            r.pending.erase(r.pending.begin() + std::ptrdiff_t(i));
            r.refresh_summary();
        }
    }
}

void online_rooms2::Client::room2_shown_ready_step() {
    Room2& r = *o.room2;
    if (!r.has_state)
        return;
    // The lobby's flag with the pending operations laid over it in order, the last one winning:
    // false with a pending ready shows true. Step 7 of room2_apply_state follows the same rule,
    // and the two must agree or READY would flicker.
    bool shown = r.lobby_ready;
    for (const Room2::PendingOp& p : r.pending) {
        if (p.op == "ready")
            shown = true;
        else if (p.op == "away")
            shown = false;
    }
    if (shown != r.ready) {
        r.ready = shown;
        r.refresh_summary();
    }
}
