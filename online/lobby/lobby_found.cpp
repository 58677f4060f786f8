// The two endings of the lobby conversation (a room found for this side,
// an attempt given up), the host's room WebSocket, and the farewells that
// stop leaves with the lobby.
#include <chrono>
#include <thread>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

// An empty key passes this test, so the caller has to check for that itself.
bool hex_key(const std::string& key) {
    if (key.size() > 64)
        return false;
    // The cast is needed because isxdigit is undefined for negative char values.
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A stop while /v1/random or /v1/host is out: once the answer comes, the
// room it opened is closed or the ticket it gave handed back.
void after_job(std::shared_ptr<Online::Job> j, std::string base, std::string offer) {
    // Waits at most 400 times 100 ms, or 40 seconds, which outlasts the 30 second limit of the
    // longest lobby request. Quitting ends the wait early.
    for (int i = 0; i < 400 && !j->done.load() && !online_quitting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    json::value v;
    if (j->done.load() && j->status == 200 && json::parse(j->body, v)) {
        const std::string code = v.member("code").text(), key = v.member("key").text();
        const std::string ticket = v.member("ticket").text();
        vfnet::http::Result r;
        // Code and key are tested first, so an answer that also has a ticket just closes the room.
        // For a ticket, the offer's closing brace is cut off so that one more member can be added:
        // {"a":1} becomes {"a":1,"ticket":"..."}.
        if (!code.empty() && !key.empty())
            vfnet::http::request(r, "POST", base + "/v1/close",
                                 "{\"code\":" + json_quote(code) + ",\"key\":" + json_quote(key) + "}", 5000, 65536);
        else if (!ticket.empty())
            vfnet::http::request(r, "POST", base + "/v1/random/leave",
                                 offer.substr(0, offer.size() - 1) + ",\"ticket\":" + json_quote(ticket) + "}", 5000,
                                 65536);
    }
    // Pairs with the fetch_add that lobby_farewells makes before it starts this thread.
    requests_in_flight.fetch_sub(1);
}

}  // namespace

// The guest's way into a match, used by both joining and searching. The protocol must be accepted
// before the session starts, and the peer's addresses go to room_link first. On refusal
// room_failed sets lobby_phase back to 0, which is how a caller can tell that the match didn't go
// ahead.
void Online::take_found_room(const json::value& v) {
    lobby_session_id = token_value(v.member("token").text());
    peer_name = v.member("name").text();
    their_country = country_code(v.member("country").text());
    const std::string wid = v.member("wid").text();
    // Without a six character wid, watch_code keeps the value it had.
    if (wid.size() == 6)
        watch_code = normalise_code(wid);
    if (!accept_protocol(v.member("as").text())) {
        room_failed(tr::make_line(tr::text{online_text::MATCHED_UNPLAYABLE}));
        return;
    }
    const std::vector<std::string> cands = json_strings(v.member("cands"));
    const std::string relay = v.member("relay").text();
    room_link->take_candidates(cands, relay, false);
    start_session(false);
    lobby_phase = 6;
    online_log("found room " + room_code_text() + " (" + normalise_player_name(peer_name) + "): their addresses " +
               join_comma(cands) + ", relay " + hide_address(relay) + "; connecting");
}

// error_phase has to be copied before lobby_phase is cleared, and close_room runs before the job
// and link are dropped. Afterwards room_link is null, so a caller must return without using it.
void Online::room_failed(const tr::line& line) {
    online_log("room: " + tr::render(line, 0));
    error = line;
    error_phase = lobby_phase;
    messages.push_back({2, line});
    close_room();
    reset_room_state();
    room_link.reset();
    job.reset();
    mode = 0;
    lobby_phase = 0;
    lobby_matched = false;
}

// True means that one lobby message was put into answer, in the form of an HTTP answer, so that
// room_poll can treat both ways of waiting alike. False means nothing yet or, when room_socket_off
// is set, that the caller has to wait over HTTPS instead.
bool Online::room_socket_poll(HttpAnswerOut& answer) {
    const std::string room = room_code + "|" + room_key;
    // A socket belongs to one code and key. When either changes it is released, so messages for
    // the old room aren't taken for the new one.
    if (room_socket && room_socket_room != room)
        release_room_socket();
    if (!room_socket) {
        if (now_ms < room_socket_retry_ms || room_key.empty())
            return false;
        // Both go into the URL below without escaping, so their form is checked first.
        if (!is_room_code(room_code) || !hex_key(room_key)) {
            room_socket_off = true;
            return false;
        }
        room_socket = std::make_shared<vfnet::http::Socket>();
        room_socket->start(lobby_url("/v1/room/ws?code=") + room_code + "&key=" + room_key);
        room_socket_room = room;
        room_socket_start_ms = now_ms;
    }
    vfnet::http::Message m;
    // Messages are read before the socket's state, so those that came just before it closed still
    // count. One usable message is returned per call and the rest stay for later calls.
    while (room_socket->take(m)) {
        json::value v;
        if (m.binary || !json::parse(m.text, v))
            continue;
        // A 404 is what room_poll takes as a lost room, so no_room is turned into one.
        answer.status = v.member("error").text() == "no_room" ? 404 : 200;
        answer.body = std::move(m.text);
        answer.error.clear();
        return true;
    }
    if (room_socket->state() != vfnet::http::Socket::ended)
        return false;
    const int status = room_socket->http_status();
    const std::string reason = room_socket->end_text();
    release_room_socket();
    room_socket_retry_ms = now_ms + 2000;
    if (status == 101) {
        // A connection that lasted over a minute starts the count again at 1. Shorter ones add up,
        // and since the test reads the value before the increment, the sixth short close from a
        // count of 0 turns the socket off.
        if (now_ms - room_socket_start_ms > 60000) {
            room_socket_closes = 1;
        } else if (room_socket_closes++ >= 5) {
            room_socket_off = true;
            online_log("no WebSocket to the room (the lobby said 101): waiting over HTTPS");
            return false;
        }
        online_log("the room's WebSocket closed (" + reason + "): again in a moment");
        return false;
    }
    // Without a 101 the WebSocket was not opened at all, so it isn't tried again after a pause as
    // above.
    room_socket_off = true;
    online_log("no WebSocket to the room (" +
               (status == 0 ? reason : "the lobby said " + std::to_string(status)) + "): waiting over HTTPS");
    return false;
}

void Online::lobby_farewells() {
    if (!lobby_matched)
        return;
    // Phase 5 is searching and 2 is opening, as numbered in room_poll's enum.
    if (lobby_phase == 5 && !random_ticket.empty()) {
        const std::string body = candidates_body(",\"ticket\":" + json_quote(random_ticket));
        start_detached_thread(lobby_url("/v1/random/leave"), body);
        random_ticket.clear();
    }
    // The unfinished request may still open a room or give a ticket after this side has stopped.
    // The thread gets its own reference to the job and copies of the texts, so it doesn't need
    // this object. The count goes up before the start, so that the thread can't lower it first,
    // and is taken back if no thread starts.
    if (job && !job->done.load() && (lobby_phase == 5 || lobby_phase == 2)) {
        requests_in_flight.fetch_add(1);
        if (!start_counted_thread([j = job, base = lobby_base, offer = candidates_body({})] { after_job(j, base, offer); }))
            requests_in_flight.fetch_sub(1);
    }
}
