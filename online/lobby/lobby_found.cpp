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

bool hex_key(const std::string& key) {
    if (key.size() > 64)
        return false;
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A stop while /v1/random or /v1/host is out: once the answer comes, the
// room it opened is closed or the ticket it gave handed back.
void after_job(std::shared_ptr<Online::Job> j, std::string base, std::string offer) {
    for (int i = 0; i < 400 && !j->done.load() && !online_quitting.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    json::value v;
    if (j->done.load() && j->status == 200 && json::parse(j->body, v)) {
        const std::string code = v.member("code").text(), key = v.member("key").text();
        const std::string ticket = v.member("ticket").text();
        vfnet::http::Result r;
        if (!code.empty() && !key.empty())
            vfnet::http::request(r, "POST", base + "/v1/close",
                                 "{\"code\":" + json_quote(code) + ",\"key\":" + json_quote(key) + "}", 5000, 65536);
        else if (!ticket.empty())
            vfnet::http::request(r, "POST", base + "/v1/random/leave",
                                 offer.substr(0, offer.size() - 1) + ",\"ticket\":" + json_quote(ticket) + "}", 5000,
                                 65536);
    }
    requests_in_flight.fetch_sub(1);
}

}  // namespace

void online_lobby::Lobby::take_found_room(const json::value& v) {
    o.lobby_session_id = token_value(v.member("token").text());
    o.peer_name = v.member("name").text();
    o.their_country = country_code(v.member("country").text());
    const std::string wid = v.member("wid").text();
    if (wid.size() == 6)
        o.watch_code = normalise_code(wid);
    if (!calls.accept_protocol(v.member("as").text())) {
        room_failed(tr::make_line(tr::text{online_text::MATCHED_UNPLAYABLE}));
        return;
    }
    const std::vector<std::string> cands = json_strings(v.member("cands"));
    const std::string relay = v.member("relay").text();
    o.room_link->take_candidates(cands, relay, false);
    calls.start_session(false);
    o.lobby_phase = lobby_phases::peer_given;
    o.online_log("found room " + o.room_code_text() + " (" + normalise_player_name(o.peer_name) + "): their addresses " +
               join_comma(cands) + ", relay " + hide_address(relay) + "; connecting");
}

void online_lobby::Lobby::room_failed(const tr::line& line) {
    o.online_log("room: " + tr::render(line, 0));
    o.error = line;
    o.error_phase = o.lobby_phase;
    o.messages.push_back({online_message::failure, line});
    close_room();
    calls.reset_room_state();
    o.room_link.reset();
    o.job.reset();
    o.mode = online_mode::idle;
    o.lobby_phase = lobby_phases::none;
    o.lobby_matched = false;
}

bool online_lobby::Lobby::room_socket_poll(HttpAnswerOut& answer) {
    const std::string room = o.room_code + "|" + o.room_key;
    if (o.room_socket && room_socket_room != room)
        release_room_socket();
    if (!o.room_socket) {
        if (o.now_ms < o.room_socket_retry_ms || o.room_key.empty())
            return false;
        if (!is_room_code(o.room_code) || !hex_key(o.room_key)) {
            o.room_socket_off = true;
            return false;
        }
        o.room_socket = std::make_shared<vfnet::http::Socket>();
        o.room_socket->start(lobby_url("/v1/room/ws?code=") + o.room_code + "&key=" + o.room_key);
        room_socket_room = room;
        room_socket_start_ms = o.now_ms;
    }
    vfnet::http::Message m;
    while (o.room_socket->take(m)) {
        json::value v;
        if (m.binary || !json::parse(m.text, v))
            continue;
        answer.status = v.member("error").text() == "no_room" ? 404 : 200;
        answer.body = std::move(m.text);
        answer.error.clear();
        return true;
    }
    if (o.room_socket->state() != vfnet::http::Socket::ended)
        return false;
    const int status = o.room_socket->http_status();
    const std::string reason = o.room_socket->end_text();
    release_room_socket();
    o.room_socket_retry_ms = o.now_ms + 2000;
    if (status == 101) {
        if (o.now_ms - room_socket_start_ms > 60000) {
            o.room_socket_closes = 1;
        } else if (o.room_socket_closes++ >= 5) {
            o.room_socket_off = true;
            o.online_log("no WebSocket to the room (the lobby said 101): waiting over HTTPS");
            return false;
        }
        o.online_log("the room's WebSocket closed (" + reason + "): again in a moment");
        return false;
    }
    o.room_socket_off = true;
    o.online_log("no WebSocket to the room (" +
               (status == 0 ? reason : "the lobby said " + std::to_string(status)) + "): waiting over HTTPS");
    return false;
}

void online_lobby::Lobby::lobby_farewells() {
    if (!o.lobby_matched)
        return;
    if (o.lobby_phase == lobby_phases::searching && !o.random_ticket.empty()) {
        const std::string body = candidates_body(",\"ticket\":" + json_quote(o.random_ticket));
        start_detached_thread(lobby_url("/v1/random/leave"), body);
        o.random_ticket.clear();
    }
    if (o.job && !o.job->done.load() && (o.lobby_phase == lobby_phases::searching || o.lobby_phase == lobby_phases::opening)) {
        requests_in_flight.fetch_add(1);
        if (!start_counted_thread([j = o.job, base = o.lobby_base, offer = candidates_body({})] { after_job(j, base, offer); }))
            requests_in_flight.fetch_sub(1);
    }
}
