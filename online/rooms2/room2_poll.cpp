// The Rooms 2 client's frame: gathering, the enter answer, then the room's
// socket, its HTTP polls, the answers, the resends and the seat. Nothing
// here blocks; every exchange runs on a thread of its own.
#include <algorithm>
#include <cmath>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"
#include "online/rooms2/room2.h"

namespace {

// A socket still connecting counts as not connected, so HTTP polling goes on until it opens.
bool socket_connected(const Room2Record& r) {
    return r.socket && r.socket->state() == vfnet::http::Socket::open;
}

// Cuts off the fraction: 2999 ms reads as 2.
std::string whole_seconds(double ms) { return std::to_string(static_cast<long long>(std::trunc(ms / 1000.0))); }

}  // namespace

// Runs one stage per call: gathering, waiting for the enter answer, then the room. Many of the
// steps can drop the record, so it is checked again between them and no reference to it is held
// across them.
void online_rooms2::Client::room2_poll() {
    if (!o.room2)
        return;
    // 1. Drain the link while no seat uses it.
    if (o.room2->link && !o.room2->seated) {
        // What arrives here is thrown away. The calls still matter, because the link does its own
        // work inside receive and gathering waits on that.
        while (o.room2->link->receive(room2_datagram)) {
        }
    }
    // 2. By stage.
    if (o.room2->enter_state == 0) {
        room2_gather_step();
        return;
    }
    if (o.room2->enter_state == 1) {
        if (!room2_enter_fetch || !room2_enter_fetch->done.load())
            return;
        // Copied and the fetch reset first, so the handler can drop the record or start another
        // request without this one in the way.
        Room2Answer a{room2_enter_fetch->status, room2_enter_fetch->body, room2_enter_fetch->error};
        room2_enter_fetch.reset();
        room2_enter_answer(a);
        return;
    }
    // 3. The room.
    if (!room2_socket_step() || !o.room2)
        return;
    for (auto it = room2_settings_retries.begin(); it != room2_settings_retries.end(); ++it) {
        if (it->due_at <= o.now_ms) {
            // Moved out before the erase, which ends the iterator. One retry goes out per frame,
            // and the loop must stop here because posting changes the same list.
            SettingsRetry s = std::move(*it);
            room2_settings_retries.erase(it);
            room2_post_settings(s.op, s.body, s.attempt + 1);
            break;
        }
    }
    room2_http_poll_step();
    // The answers are taken before the resends, so an op just settled isn't sent once more.
    if (!room2_handle_requests() || !o.room2)
        return;
    room2_resend_step();
    room2_shown_ready_step();
    room2_regather();
    room2_seat_step();
    if (o.room2)
        room2_match_step();
    if (o.room2)
        room2_test_step();
}

void online_rooms2::Client::room2_gather_step() {
    Room2& r = *o.room2;
    // A record made without its link (a test's bare room) has nothing to gather with.
    if (!r.link)
        return;
    if (room2_gather_job) {
        if (!room2_gather_job->done.load())
            return;
        // Taken out of the member because room2_drop_record clears it, while the error line below
        // still needs the job's status and body.
        std::shared_ptr<Job> j = std::move(room2_gather_job);
        room2_gather_job.reset();
        if (j->status == 0) {
            room2_log("Rooms 2: the lobby wasn't reached (" + j->error + ")");
            // Read before the drop, while the room's code is still at hand.
            const std::string shown = o.room_code_text();
            room2_drop_record();
            o.error = lobby_error_line({j->status, j->body}, shown, o.local.version, o.local.game);
            o.messages.push_back({online_message::failure, o.error});
            return;
        }
        if (!j->stun_server.empty())
            r.link->set_stun_server(j->stun_server);
        if (!j->relay_address.empty())
            r.link->set_relay(j->relay_address, j->relay_user, j->relay_credential);
        r.link_has_relay = !j->relay_address.empty();
        o.own_country = country_code(j->country);
    }
    // The link's own traffic runs inside receive (drained above).
    if (!r.link->state->binding_done || r.link->state->relay_state == 1)
        return;
    const std::string relayed = r.link->relay_text();
    // With the address hidden, entering without a relay is refused here, before any candidate has
    // gone to the lobby.
    if (o.settings.hide_ip && relayed.empty()) {
        room2_log("Rooms 2: Hide my IP: the relay didn't answer");
        room2_drop_record();
        o.error = tr::make_line(tr::text{online_text::HIDE_IP_NO_RELAY});
        o.messages.push_back({online_message::failure, o.error});
        return;
    }
    r.link_gathered_at = o.now_ms;
    room2_log("Rooms 2: this side: " + join_comma(r.link->local_candidates()) + ", relay " +
              (relayed.empty() ? "none" : "yes"));
    const std::string body = room2_enter_body();
    // State 1 and the fetch belong together: room2_poll waits on the pair, and room2_leave uses it
    // to know that a leave must wait for the answer.
    r.enter_state = 1;
    room2_enter_fetch = calls.fetch("POST", calls.lobby_url(r.creating ? "/v2/room/create" : "/v2/room/enter"), body, 10000,
                              room2_answer_cap);
    room2_enter_sent_at = o.now_ms;
}

// False tells the poll to stop for this frame, because a message ended the room or asked for that.
// A missing or closed socket still gives true, as the HTTP polls take over.
bool online_rooms2::Client::room2_socket_step() {
    Room2& r = *o.room2;
    if (!r.socket && o.now_ms >= r.socket_retry_at) {
        r.socket = std::make_shared<vfnet::http::Socket>();
        r.socket->start(calls.lobby_url("/v2/room/ws?code=" + r.code + "&mid=" + r.mid + "&mkey=" + r.mkey));
        r.socket_fresh = true;
        r.socket_oversize_logged = false;
    }
    if (!r.socket)
        return true;
    // The record and its socket are looked up anew each turn, since handling a message can remove
    // either.
    while (o.room2 && o.room2->socket && o.room2->socket->take(room2_message)) {
        const std::string& text = room2_message.text;
        if (text.size() > room2_answer_cap) {
            // Dropped unread: the reader would build all of it.
            if (!o.room2->socket_oversize_logged) {
                // Logged once for each socket, however many such texts it brings.
                o.room2->socket_oversize_logged = true;
                room2_log("Rooms 2: the room's socket brought a text of " + std::to_string(text.size()) +
                          " bytes, over the 65536 taken: dropped");
            }
            continue;
        }
        if (text == "pong")
            continue;
        json::value v;
        if (!json::parse(text, v))
            continue;
        // A "pong", an oversized text and one that doesn't parse don't get this far, so they don't
        // count as hearing from the room.
        o.room2->last_heard_at = o.now_ms;
        if (!room2_socket_message(v))
            return false;
    }
    // Without the record this is false; with the record but no socket it is true.
    if (!o.room2 || !o.room2->socket)
        return o.room2 != nullptr;
    Room2& s = *o.room2;
    const int state = s.socket->state();
    if (state == vfnet::http::Socket::open) {
        if (s.socket_open_at <= 0) {
            s.socket_open_at = o.now_ms;
            s.socket_fails = 0;
        }
        // A minute open clears both counts, so the next loss starts again from the short delays.
        if (o.now_ms - s.socket_open_at >= 60000)
            s.socket_fails = s.socket_drops = 0;
        // The time last heard may come from the socket before this one, so the opening time is the
        // floor; a new socket isn't closed for its predecessor's silence.
        const double heard = std::max(s.socket_open_at, s.last_heard_at);
        if (o.now_ms - heard >= 90000) {
            // Given as 101, so a socket that went quiet is retried like a dropped connection and
            // not like a refused one.
            room2_close_socket(101, "quiet for " + whole_seconds(o.now_ms - heard) +
                                        " s, its poll unanswered: taken as closed");
            return true;
        }
        // Quiet from 0 s, this asks at 45 s. With no answer, the test above closes the socket at
        // 90 s, before a second ask.
        if (o.now_ms - std::max(s.last_poll_sent_at, heard) >= 45000) {
            s.socket->send("{\"op\":\"poll\"}", false);
            s.last_poll_sent_at = o.now_ms;
        }
        if (o.now_ms >= s.next_ping_at) {
            s.socket->send("ping", false);
            s.next_ping_at = o.now_ms + 15000;
        }
    } else if (state == vfnet::http::Socket::ended) {
        const int status = s.socket->http_status();
        room2_close_socket(status, "closed (" + room2_log_text(s.socket->end_text()) +
                                       (status != 0 ? ", " + std::to_string(status) : std::string()) + ")");
    }
    return true;
}

// Sets when the socket is tried again and puts HTTP polling in its place meanwhile.
void online_rooms2::Client::room2_close_socket(int status, const std::string& wording) {
    Room2& r = *o.room2;
    if (r.socket_open_at > 0 && o.now_ms - r.socket_open_at >= 60000)
        r.socket_fails = r.socket_drops = 0;
    double delay;
    // The first five drops of a socket that had connected wait 2 s each. The sixth, like a
    // connection that never got its 101, takes the growing delay.
    if (status == 101 && r.socket_drops++ < 5) {
        delay = 2000;
    } else {
        // Doubles from 15 s: 15, 30, 60, 120, 240, then 480 cut to 300. The shift stops at 5, so a
        // long run of failures can't overflow it.
        delay = std::min(15000.0 * double(1 << std::min(r.socket_fails, 5)), 300000.0);
        ++r.socket_fails;
    }
    room2_log("Rooms 2: the room's socket " + wording + ": polling, the socket again in " + whole_seconds(delay) +
              " s");
    release_on_thread(std::move(r.socket));
    r.socket.reset();
    // Zero lets the next socket record its own opening time.
    r.socket_open_at = 0;
    r.socket_retry_at = o.now_ms + delay;
    // Brings the next HTTP poll forward to now, so the room isn't left unwatched for the rest of
    // the interval.
    r.poll_at = std::min(r.poll_at, o.now_ms);
}

void online_rooms2::Client::room2_http_poll_step() {
    Room2& r = *o.room2;
    if (socket_connected(r))
        return;
    // One poll at a time: the next waits until the last has left the list.
    for (const Room2Request& q : room2_requests)
        if (q.op == "poll")
            return;
    // Polling is quick when this player is in no place of the line, is called, or is READY with
    // nobody READY ahead.
    bool quick = r.line_pos == 0 || r.called;
    if (!quick && r.line_pos > 0 && r.ready && std::int32_t(r.line.size()) >= r.line_pos) {
        // Counts this player and the READY members ahead. In place 3 with neither of the first two
        // READY it is 1, so quick; with one of them READY it is 2, so slow.
        int counting = 0;
        for (std::int32_t i = 0; i < r.line_pos; ++i)
            if (i == r.line_pos - 1 || r.line[std::size_t(i)].ready)
                ++counting;
        quick = counting == 1;
    }
    // An op waiting in the pending list also makes it quick, 4 s in place of 10.
    const double interval = quick || !r.pending.empty() ? 4000 : 10000;
    // Either test can let the poll through: the interval since the last send has passed, or
    // poll_at was brought forward, as room2_close_socket does.
    if (o.now_ms < r.poll_at && o.now_ms - r.poll_sent_at < interval)
        return;
    r.poll_at = o.now_ms + 10000;
    r.poll_sent_at = o.now_ms;
    Room2Request q;
    q.op = "poll";
    q.fetch = calls.fetch("POST", calls.lobby_url("/v2/room/poll"), room2_member_body({}), 8000, room2_answer_cap);
    q.sent_at = o.now_ms;
    room2_requests.push_back(std::move(q));
}
