// The lobby conversation, one step per frame: gathering this side's
// addresses, opening a room, waiting in it, joining one, searching the
// random pool. Nothing blocks: each request is a lobby job on its own
// thread, and every wait is a time compared with now_ms.
#include <algorithm>
#include <cmath>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

// The same numbers are written out in take_found_room (6) and lobby_farewells (2 and 5), so they
// must change together. A host goes 1, 2, 3, 6 and a guest 1, 4, 6. A search goes from 5 to 3 when
// the lobby makes this side the host, or to 6 as a guest. Phase 0 means no conversation.
enum Phase { gathering = 1, opening = 2, room_open = 3, joining = 4, searching = 5, peer_given = 6 };

tr::line id_line(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}

// A number member, 0 when missing or of another kind.
double number_of(const json::value& v) {
    // NaN also becomes 0, so callers can clamp and cast the result.
    return v.kind == json::kind_number && !std::isnan(v.number) ? v.number : 0;
}

// Starts with a comma, so pairs can be strung together into the tail that candidates_body expects:
// key "code" gives ,"code":"...".
std::string quoted_pair(const char* key, const std::string& value) {
    return std::string(",\"") + key + "\":" + json_quote(value);
}

}  // namespace

namespace {

// start_job replaces o.job, so this is called when no earlier answer is still wanted. The URL and
// body are made before the thread starts, and the thread itself doesn't touch o.
void send_job(Online& o, const char* path, std::string body, int timeout_ms) {
    o.start_job([url = o.lobby_url(path), body = std::move(body), timeout_ms](Online::Job& j) {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, body, timeout_ms, 65536);
        j.status = r.status;
        j.body = std::move(r.body);
        j.error = std::move(r.error);
    });
}

// Takes the answer of a finished job and drops the job.
HttpAnswerOut take_answer(Online& o) {
    // Copied before the reset, which may free the job. The caller must have seen done first. An
    // empty o.job afterwards is what lets the waiting phases send their next request.
    HttpAnswerOut a{o.job->status, o.job->body, o.job->error};
    o.job.reset();
    return a;
}

tr::line refusal(const Online& o, const HttpAnswerOut& a, const std::string& code) {
    return lobby_error_line({a.status, a.body}, code, o.local.version, o.local.game);
}

void send_host(Online& o) {
    std::string tail;
    // The key goes along just when the wanted code is the one it belongs to; any other code is
    // asked for without a key.
    if (!o.wanted_code.empty()) {
        tail += quoted_pair("want", o.wanted_code);
        if (o.wanted_code == o.key_code)
            tail += quoted_pair("key", o.want_key);
    }
    if (o.settings.room_listed > 0)
        tail += ",\"listed\":true";
    tail += ",\"persist\":true";
    if (!o.settings.room_name.empty())
        tail += quoted_pair("room", o.settings.room_name);
    send_job(o, "/v1/host", o.candidates_body(tail), 10000);
}

void send_join(Online& o) {
    // Asks for a place in line when the room is taken, which the joining phase reads from a 409
    // answer with a "queued" number.
    send_job(o, "/v1/join", o.candidates_body(quoted_pair("code", o.room_code) + ",\"queue\":true"), 10000);
}

void send_random(Online& o) {
    // A ticket means this side is already in the pool, so it goes on waiting there. The avoid list
    // is sent when entering the pool without one.
    if (!o.random_ticket.empty()) {
        send_job(o, "/v1/random/wait", o.candidates_body(quoted_pair("ticket", o.random_ticket)), 30000);
        return;
    }
    auto& av = o.avoid;
    // Entries older than 600000 ms, or ten minutes, are dropped first. If more than 8 are left the
    // front ones go, so of 11 the first 3 are erased and the last 8 are kept.
    av.erase(std::remove_if(av.begin(), av.end(), [&](const Online::Avoid& a) { return a.at_ms < o.now_ms - 600000; }),
             av.end());
    if (av.size() > 8)
        av.erase(av.begin(), av.end() - 8);
    std::string tail;
    if (!av.empty()) {
        std::vector<std::string> codes;
        for (const auto& a : av)
            codes.push_back(a.code);
        tail = ",\"avoid\":" + json_list(codes);
    }
    send_job(o, "/v1/random", o.candidates_body(tail), 30000);
}

// Called from the gathering phase, at most twice, since relay_retries starts at 0 when the gather
// job ends. The phase doesn't change, so the next frames wait on the link again.
void retry_relay(Online& o) {
    ++o.relay_retries;
    o.online_log("the relay didn't answer (" + o.room_link->path_text() + "): asking it again from a new port" +
                 (o.relay_retries == 2 ? ", on its port 53" : "") + " (" + std::to_string(o.relay_retries) +
                 " of 2)");
    auto fresh = std::make_unique<vfnet::RoomLink>();
    // The new link starts with its own state, so whatever the old one was told about loopback,
    // relay use and the STUN server has to be set again.
    fresh->state->allow_loopback = is_local_lobby_url(o.lobby_base);
    std::string why;
    // If no port opens, the old link stays in use and is asked for the relay once more below. The
    // try still counts.
    if (fresh->open_port(why)) {
        fresh->state->relay_only = true;
        if (!o.stun_server.empty())
            fresh->set_stun_server(o.stun_server);
        o.room_link = std::move(fresh);
    }
    std::string address = o.relay_address;
    if (o.relay_retries == 2) {
        const std::size_t colon = address.rfind(':');
        address = colon == std::string::npos ? "53" : address.substr(0, colon + 1) + "53";
    }
    o.room_link->set_relay(address, o.relay_user, o.relay_credential);
}

}  // namespace

// Each case either returns to wait for a later frame or moves lobby_phase on. An empty job means
// no request is out, and a done one has an answer to take. room_failed drops room_link and sets
// the phase to 0, so the code after each such call must return at once.
void Online::room_poll() {
    if (!room_link)
        return;
    // Before there is a session the link is read here and what arrives in scratch is thrown away.
    // The limit of 256 keeps a flood of packets from holding up the frame.
    if (!session) {
        std::vector<unsigned char> scratch;
        for (int i = 0; i < 256 && room_link->receive(scratch); ++i) {
        }
    }
    switch (lobby_phase) {
    case gathering: {
        if (job && job->done.load()) {
            if (!job->stun_server.empty())
                room_link->set_stun_server(job->stun_server);
            // Kept outside the job, which is dropped below, because retry_relay needs them again.
            relay_address = job->relay_address;
            relay_user = job->relay_user;
            relay_credential = job->relay_credential;
            stun_server = job->stun_server;
            relay_retries = 0;
            if (!relay_address.empty())
                room_link->set_relay(relay_address, relay_user, relay_credential);
            else if (job->status != 0)
                online_log("no relay: the online service gave none (" + std::to_string(job->status) + ")");
            else
                online_log("no relay: the online service wasn't reached (" + job->error + ")");
            // Status 0 means the lobby wasn't reached, so the attempt ends even if a STUN server
            // was found. With any other status it goes on, relay or not.
            if (job->status == 0) {
                const HttpAnswerOut a{0, job->body, job->error};
                room_failed(quick_match ? id_line(online_text::ONLINE_UNAVAILABLE) : refusal(*this, a, room_code_text()));
                return;
            }
            own_country = country_code(job->country);
            job.reset();
        }
        // The link's state counts just after the gather job is done, because that job supplies the
        // servers the link asks.
        if (job)
            return;
        const vfnet::RoomLink::State& l = *room_link->state;
        // With hide_ip set, having no relay is a failure: the relay is asked twice more and then
        // the attempt ends. Without hide_ip the same state goes on with the addresses it has. A
        // relay_state of 1 holds the phase in both cases.
        if (l.binding_done && l.relay_state != 1 && settings.hide_ip && room_link->relay_text().empty()) {
            if (!relay_address.empty() && relay_retries < 2) {
                retry_relay(*this);
                return;
            }
            online_log("the relay didn't answer (" + room_link->path_text() + ")");
            room_failed(id_line(online_text::HIDE_IP_NO_RELAY));
            return;
        }
        if (!(l.binding_done && l.relay_state != 1))
            return;
        online_log("this side: on its network and public " + join_comma(room_link->local_candidates()) + ", relay " +
                   hide_address(room_link->relay_text()));
        // Tested before is_host, since in a quick match the lobby gives out the role later, in its
        // answer to the search.
        if (quick_match) {
            restart_search();
        } else if (is_host) {
            lobby_phase = opening;
            send_host(*this);
        } else {
            lobby_phase = joining;
            send_join(*this);
        }
        return;
    }
    case opening: {
        if (!job || !job->done.load())
            return;
        const HttpAnswerOut a = take_answer(*this);
        json::value v;
        const bool parsed = a.status == 200 && json::parse(a.body, v);
        // Only a room code is taken: its letters reach log lines and screens.
        const bool good = parsed && is_room_code(v.member("code").text()) && !v.member("key").text().empty();
        if (!good) {
            // Allows one more request for the same code and key after a 404. The flag is cleared
            // before sending, so a second 404 ends in room_failed.
            if (host_retry_armed && a.status == 404) {
                host_retry_armed = false;
                send_job(*this, "/v1/host",
                         candidates_body(quoted_pair("want", room_code) + quoted_pair("key", room_key)), 10000);
                return;
            }
            host_retry_armed = false;
            room_failed(id_line(online_text::COULDNT_OPEN_ROOM_WHY, {{"why", refusal(*this, a, room_code_text())}}));
            return;
        }
        host_retry_armed = false;
        room_code = v.member("code").text();
        room_key = v.member("key").text();
        lobby_session_id = token_value(v.member("token").text());
        // Just a JSON true counts. A missing member, a number or a string leaves the room as one
        // that doesn't persist.
        room_persists = !quick_match && v.member("persist").kind == json::kind_boolean && v.member("persist").boolean;
        listed_name.clear();
        const json::value& listed = v.member("listed_as");
        if (listed.kind == json::kind_object) {
            // The lobby's name is cleaned again on this side. If nothing is left, the listing
            // falls back to the player's name, so AKIRA gives "AKIRA'S ROOM", and filtered
            // remembers this for the log line.
            std::string room = online_menu::clean_room_name(listed.member("room").text());
            const bool filtered = room.empty();
            const std::string name = normalise_player_name(listed.member("name").text());
            if (room.empty() && !name.empty())
                room = online_menu::clean_room_name(name + "'S ROOM");
            listed_name = room;
            if (!listed_name.empty())
                online_log("listed in Rooms as " + listed_name +
                           (filtered && !settings.room_name.empty()
                                ? " (the name typed isn't shown: the lobby's word filter)"
                                : ""));
        }
        // Code and key are taken together or not at all, so a half answer can't leave a new code
        // beside an old key.
        if (is_room_code(v.member("wid").text()) && is_watch_key(v.member("wkey").text())) {
            watch_code = normalise_code(v.member("wid").text());
            watch_key = v.member("wkey").text();
            online_log(std::string(settings.room_listed > 0 ? "a listed room" : "a room") +
                       ": its matches may be watched with its code");
        }
        // No guest is known yet, so the session starts on what accept_protocol makes of an empty
        // text. room_open starts it again if the guest's answer changes the protocol.
        accept_protocol({});
        start_session(true);
        lobby_phase = room_open;
        lobby_failures = 0;
        // Zero is already past for the HTTPS wait in room_open, so its first request goes out
        // without delay.
        next_poll_ms = 0;
        online_log("room " + room_code_text() + " open: waiting for a player");
        return;
    }
    case room_open: {
        HttpAnswerOut a;
        // A room opened by hand waits on the WebSocket, while a quick match or a room whose socket
        // was given up asks /v1/wait. Both ways fill a, so one set of checks below serves them.
        if (!quick_match && !room_socket_off) {
            if (!room_socket_poll(a)) {
                if (!room_socket_off)
                    return;
                // The socket was given up during this very call, so the first HTTPS wait is due
                // now.
                next_poll_ms = now_ms;
            }
        }
        if (quick_match || room_socket_off) {
            if (!job) {
                if (now_ms < next_poll_ms)
                    return;
                // The lobby may hold this request for up to 30 seconds. An answer without a guest
                // just returns below, and with the job gone and next_poll_ms past, the next frame
                // asks again.
                send_job(*this, "/v1/wait",
                         "{\"code\":" + json_quote(room_code) + ",\"key\":" + json_quote(room_key) + "}", 30000);
                return;
            }
            if (!job->done.load())
                return;
            a = take_answer(*this);
        }
        json::value v;
        if (a.status == 200 && json::parse(a.body, v)) {
            // The trouble notice goes up at the third failure, so it is taken down just when the
            // count got that far.
            if (lobby_failures > 2)
                notice = tr::line{};
            lobby_failures = 0;
            const json::value& guest = v.member("guest");
            if (guest.kind != json::kind_object)
                return;
            peer_name = guest.member("name").text();
            their_country = country_code(guest.member("country").text());
            // The session is already running from when the room opened, so it is started again
            // just when the guest's version really changes the protocol. This happens before the
            // guest's addresses are handed to the link.
            const std::string before = session_protocol;
            if (!accept_protocol(guest.member("as").text())) {
                host_again(id_line(online_text::THEIR_SETTINGS_UNPLAYABLE));
                return;
            }
            if (session_protocol != before)
                start_session(true);
            const std::vector<std::string> cands = json_strings(guest.member("cands"));
            const std::string relay = guest.member("relay").text();
            room_link->take_candidates(cands, relay, true);
            lobby_phase = peer_given;
            // Starts the 30 seconds that peer_given allows before it gives up on this guest.
            phase_start_ms = now_ms;
            online_log("a player joined the room (" + normalise_player_name(peer_name) + "): their addresses " +
                       join_comma(cands) + ", relay " + hide_address(relay) + "; connecting");
            return;
        }
        if (a.status == 404) {
            // A quick match goes back to the pool when its room is gone. The host role, the key
            // and the opponent's details are dropped first, so the new search doesn't carry them
            // along. The link is cleared but kept. A room opened by hand has nothing to go back to
            // and fails.
            if (quick_match) {
                reset_room_state();
                room_link->clear();
                room_key.clear();
                is_host = false;
                mode = 2;
                peer_name.clear();
                their_country.clear();
                restart_search();
            } else {
                room_failed(id_line(online_text::ROOM_LOST));
            }
            return;
        }
        // These may pass: too many requests, no answer, a server error, or a 200 whose body didn't
        // parse. They are tried again after 2 seconds, while other 4xx answers end the room. The
        // notice is set when the count is exactly 3, so it isn't set again at each later failure.
        if (a.status == 429 || a.status < 400 || a.status > 499) {
            next_poll_ms = now_ms + 2000;
            if (++lobby_failures == 3)
                notice = id_line(online_text::LOBBY_TROUBLE);
            online_log("waiting: " + (a.status == 0 ? a.error : "the service said " + std::to_string(a.status)));
            return;
        }
        room_failed(refusal(*this, a, room_code));
        return;
    }
    case joining: {
        if (!job) {
            // Zero means here that no retry is planned, unlike in room_open, where it means due at
            // once.
            if (!(next_poll_ms > 0 && now_ms >= next_poll_ms))
                return;
            next_poll_ms = 0;
            send_join(*this);
            return;
        }
        if (!job->done.load())
            return;
        const HttpAnswerOut a = take_answer(*this);
        json::value v;
        const bool parsed = json::parse(a.body, v);
        // Each "queued" answer sets this limit 20 seconds ahead. Within it a 429 or 404 doesn't
        // cost the place in line and is asked again in 4 seconds. After it, or without a place,
        // the same answers fail.
        if ((a.status == 429 || a.status == 404) && join_wait_until_ms > now_ms) {
            next_poll_ms = now_ms + 4000;
            return;
        }
        if (a.status == 409 && parsed && v.member("queued").kind == json::kind_number) {
            const std::int32_t before = queue_position;
            // The position is also the lower bound of the size, so the line can't look shorter
            // than the place in it: 5 of 3 is shown as 5 of 5. Capping the position at 99 keeps
            // that bound from passing the upper one.
            queue_position = static_cast<std::int32_t>(std::clamp(number_of(v.member("queued")), 1.0, 99.0));
            queue_size =
                static_cast<std::int32_t>(std::clamp(number_of(v.member("of")), double(queue_position), 99.0));
            if (queue_position != before)
                online_log("in line for room " + room_code_text() + ": " + std::to_string(queue_position) + " of " +
                           std::to_string(queue_size));
            join_wait_until_ms = now_ms + 20000;
            next_poll_ms = now_ms + 4000;
            return;
        }
        // A 200 without a token is no match and falls through to room_failed.
        if (a.status == 200 && parsed && !v.member("token").text().empty()) {
            join_wait_until_ms = 0;
            queue_position = queue_size = 0;
            take_found_room(v);
            return;
        }
        room_failed(refusal(*this, a, room_code_text()));
        return;
    }
    case searching: {
        if (!job) {
            if (!(next_poll_ms > 0 && now_ms >= next_poll_ms))
                return;
            next_poll_ms = 0;
            send_random(*this);
            return;
        }
        if (!job->done.load())
            return;
        const HttpAnswerOut a = take_answer(*this);
        json::value v;
        if (a.status == 200 && json::parse(a.body, v)) {
            lobby_failures = 0;
            const std::string role = v.member("role").text();
            const std::string code = v.member("code").text();
            // A role counts only with a room code; anything else is still waiting.
            if (role == "host" && is_room_code(code) && !v.member("key").text().empty()) {
                is_host = true;
                mode = 1;
                room_code = code;
                room_key = v.member("key").text();
                lobby_session_id = token_value(v.member("token").text());
                peer_name = v.member("name").text();
                their_country = country_code(v.member("country").text());
                if (is_room_code(v.member("wid").text()) && is_watch_key(v.member("wkey").text())) {
                    watch_code = normalise_code(v.member("wid").text());
                    watch_key = v.member("wkey").text();
                }
                // The ticket is used up once a role is given. Left in place, it would make the
                // next send_random wait on it instead of entering the pool.
                random_ticket.clear();
                if (!accept_protocol(v.member("as").text())) {
                    room_failed(id_line(online_text::MATCHED_UNPLAYABLE));
                    return;
                }
                start_session(true);
                // The host has the opponent's name but no addresses yet. Those come with the
                // "guest" object of /v1/wait, so it goes through room_open like other hosts.
                lobby_phase = room_open;
                next_poll_ms = 0;
                online_log("a random opponent (" + normalise_player_name(peer_name) + ", " +
                           (their_country.empty() ? "?" : their_country) + "): hosting room " + room_code_text());
                return;
            }
            if (role == "guest" && is_room_code(code) && !v.member("token").text().empty()) {
                room_code = code;
                random_ticket.clear();
                take_found_room(v);
                // take_found_room may have failed and set the phase to 0, and then there is no
                // match to log.
                if (lobby_phase == peer_given)
                    online_log("a random opponent (" + normalise_player_name(peer_name) + ", " +
                               (their_country.empty() ? "?" : their_country) + "): joining room " + room_code_text());
                return;
            }
            // Still waiting. An answer without a ticket empties random_ticket, and the next
            // request then enters the pool anew.
            random_ticket = v.member("ticket").text();
            pool_players = static_cast<std::int32_t>(std::clamp(number_of(v.member("players")), 0.0, 1000000.0));
            // Due on the next frame, since the pause between answers is the lobby holding the
            // request.
            next_poll_ms = now_ms;
            return;
        }
        // The ticket isn't known any more, so it is dropped and the pool is entered again at once.
        // A 404 without a ticket counts as a refusal below.
        if (a.status == 404 && !random_ticket.empty()) {
            random_ticket.clear();
            next_poll_ms = now_ms;
            return;
        }
        if (a.status >= 400 && a.status <= 499 && a.status != 429) {
            room_failed(refusal(*this, a, std::string()));
            return;
        }
        if (a.status == 0) {
            // The test reads the count before raising it: from 0, the first two failures are tried
            // again after 3 seconds and the third ends the search. A readable 200 sets the count
            // back to 0.
            if (lobby_failures++ >= 2) {
                room_failed(id_line(online_text::ONLINE_UNAVAILABLE));
                return;
            }
            next_poll_ms = now_ms + 3000;
            return;
        }
        // What is left is a 429, a server error or a 200 that didn't parse. These don't add to
        // lobby_failures, and a 429 waits the longer 10 seconds.
        next_poll_ms = now_ms + (a.status == 429 ? 10000 : 3000);
        return;
    }
    case peer_given:
        // Just the host gives up here, 30 seconds after the guest was handed over, and opens
        // itself to another player. take_found_room doesn't set phase_start_ms, so the time means
        // nothing for a guest.
        if (is_host && session && !room_link->state->heard && now_ms - phase_start_ms > 30000) {
            online_log("no word from the player the room was given: " + room_link->path_text());
            host_again(id_line(online_text::NEVER_REACHED));
        }
        return;
    default:
        return;
    }
}
