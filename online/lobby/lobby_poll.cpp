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

tr::line id_line(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}

// A number member, 0 when missing or of another kind.
double number_of(const json::value& v) {
    return v.kind == json::kind_number && !std::isnan(v.number) ? v.number : 0;
}

std::string quoted_pair(const char* key, const std::string& value) {
    return std::string(",\"") + key + "\":" + json_quote(value);
}

}  // namespace

void online_lobby::Lobby::send_job(const char* path, std::string body, int timeout_ms) {
    start_job([url = lobby_url(path), body = std::move(body), timeout_ms](Online::Job& j) {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, body, timeout_ms, 65536);
        j.status = r.status;
        j.body = std::move(r.body);
        j.error = std::move(r.error);
    });
}

// Takes the answer of a finished job and drops the job.
HttpAnswerOut online_lobby::Lobby::take_answer() {
    HttpAnswerOut a{o.job->status, o.job->body, o.job->error};
    o.job.reset();
    return a;
}

tr::line online_lobby::Lobby::refusal(const HttpAnswerOut& a, const std::string& code) const {
    return lobby_error_line({a.status, a.body}, code, o.local.version, o.local.game);
}

void online_lobby::Lobby::send_host() {
    std::string tail;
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
    send_job("/v1/host", candidates_body(tail), 10000);
}

void online_lobby::Lobby::send_join() {
    send_job("/v1/join", candidates_body(quoted_pair("code", o.room_code) + ",\"queue\":true"), 10000);
}

void online_lobby::Lobby::send_random() {
    if (!o.random_ticket.empty()) {
        send_job("/v1/random/wait", candidates_body(quoted_pair("ticket", o.random_ticket)), 30000);
        return;
    }
    auto& av = o.avoid;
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
    send_job("/v1/random", candidates_body(tail), 30000);
}

void online_lobby::Lobby::retry_relay() {
    ++relay_retries;
    o.online_log("the relay didn't answer (" + o.room_link->path_text() + "): asking it again from a new port" +
                 (relay_retries == 2 ? ", on its port 53" : "") + " (" + std::to_string(relay_retries) +
                 " of 2)");
    auto fresh = std::make_unique<vfnet::RoomLink>();
    fresh->state->allow_loopback = is_local_lobby_url(o.lobby_base);
    std::string why;
    if (fresh->open_port(why)) {
        fresh->state->relay_only = true;
        if (!stun_server.empty())
            fresh->set_stun_server(stun_server);
        o.room_link = std::move(fresh);
    }
    std::string address = relay_address;
    if (relay_retries == 2) {
        const std::size_t colon = address.rfind(':');
        address = colon == std::string::npos ? "53" : address.substr(0, colon + 1) + "53";
    }
    o.room_link->set_relay(address, relay_user, relay_credential);
}

void online_lobby::Lobby::room_poll() {
    if (!o.room_link)
        return;
    if (!o.session) {
        std::vector<unsigned char> scratch;
        for (int i = 0; i < 256 && o.room_link->receive(scratch); ++i) {
        }
    }
    switch (o.lobby_phase) {
    case lobby_phases::gathering: {
        if (o.job && o.job->done.load()) {
            if (!o.job->stun_server.empty())
                o.room_link->set_stun_server(o.job->stun_server);
            relay_address = o.job->relay_address;
            relay_user = o.job->relay_user;
            relay_credential = o.job->relay_credential;
            stun_server = o.job->stun_server;
            relay_retries = 0;
            if (!relay_address.empty())
                o.room_link->set_relay(relay_address, relay_user, relay_credential);
            else if (o.job->status != 0)
                o.online_log("no relay: the online service gave none (" + std::to_string(o.job->status) + ")");
            else
                o.online_log("no relay: the online service wasn't reached (" + o.job->error + ")");
            if (o.job->status == 0) {
                const HttpAnswerOut a{0, o.job->body, o.job->error};
                room_failed(o.quick_match ? id_line(online_text::ONLINE_UNAVAILABLE) : refusal(a, o.room_code_text()));
                return;
            }
            o.own_country = country_code(o.job->country);
            o.job.reset();
        }
        if (o.job)
            return;
        const vfnet::RoomLink::State& l = *o.room_link->state;
        if (l.binding_done && l.relay_state != 1 && o.settings.hide_ip && o.room_link->relay_text().empty()) {
            if (!relay_address.empty() && relay_retries < 2) {
                retry_relay();
                return;
            }
            o.online_log("the relay didn't answer (" + o.room_link->path_text() + ")");
            room_failed(id_line(online_text::HIDE_IP_NO_RELAY));
            return;
        }
        if (!(l.binding_done && l.relay_state != 1))
            return;
        o.online_log("this side: on its network and public " + join_comma(o.room_link->local_candidates()) + ", relay " +
                   hide_address(o.room_link->relay_text()));
        if (o.quick_match) {
            restart_search();
        } else if (o.is_host) {
            o.lobby_phase = lobby_phases::opening;
            send_host();
        } else {
            o.lobby_phase = lobby_phases::joining;
            send_join();
        }
        return;
    }
    case lobby_phases::opening: {
        if (!o.job || !o.job->done.load())
            return;
        const HttpAnswerOut a = take_answer();
        json::value v;
        const bool parsed = a.status == 200 && json::parse(a.body, v);
        // Only a room code is taken: its letters reach log lines and screens.
        const bool good = parsed && is_room_code(v.member("code").text()) && !v.member("key").text().empty();
        if (!good) {
            if (host_retry_armed && a.status == 404) {
                host_retry_armed = false;
                send_job("/v1/host",
                         candidates_body(quoted_pair("want", o.room_code) + quoted_pair("key", o.room_key)), 10000);
                return;
            }
            host_retry_armed = false;
            room_failed(id_line(online_text::COULDNT_OPEN_ROOM_WHY, {{"why", refusal(a, o.room_code_text())}}));
            return;
        }
        host_retry_armed = false;
        o.room_code = v.member("code").text();
        o.room_key = v.member("key").text();
        o.lobby_session_id = token_value(v.member("token").text());
        o.room_persists = !o.quick_match && v.member("persist").kind == json::kind_boolean && v.member("persist").boolean;
        o.listed_name.clear();
        const json::value& listed = v.member("listed_as");
        if (listed.kind == json::kind_object) {
            std::string room = online_menu::clean_room_name(listed.member("room").text());
            const bool filtered = room.empty();
            const std::string name = normalise_player_name(listed.member("name").text());
            if (room.empty() && !name.empty())
                room = online_menu::clean_room_name(name + "'S ROOM");
            o.listed_name = room;
            if (!o.listed_name.empty())
                o.online_log("listed in Rooms as " + o.listed_name +
                           (filtered && !o.settings.room_name.empty()
                                ? " (the name typed isn't shown: the lobby's word filter)"
                                : ""));
        }
        if (is_room_code(v.member("wid").text()) && is_watch_key(v.member("wkey").text())) {
            o.watch_code = normalise_code(v.member("wid").text());
            o.watch_key = v.member("wkey").text();
            o.online_log(std::string(o.settings.room_listed > 0 ? "a listed room" : "a room") +
                       ": its matches may be watched with its code");
        }
        calls.accept_protocol({});
        calls.start_session(true);
        o.lobby_phase = lobby_phases::room_open;
        lobby_failures = 0;
        next_poll_ms = 0;
        o.online_log("room " + o.room_code_text() + " open: waiting for a player");
        return;
    }
    case lobby_phases::room_open: {
        HttpAnswerOut a;
        if (!o.quick_match && !o.room_socket_off) {
            if (!room_socket_poll(a)) {
                if (!o.room_socket_off)
                    return;
                next_poll_ms = o.now_ms;
            }
        }
        if (o.quick_match || o.room_socket_off) {
            if (!o.job) {
                if (o.now_ms < next_poll_ms)
                    return;
                send_job("/v1/wait",
                         "{\"code\":" + json_quote(o.room_code) + ",\"key\":" + json_quote(o.room_key) + "}", 30000);
                return;
            }
            if (!o.job->done.load())
                return;
            a = take_answer();
        }
        json::value v;
        if (a.status == 200 && json::parse(a.body, v)) {
            if (lobby_failures > 2)
                o.notice = tr::line{};
            lobby_failures = 0;
            const json::value& guest = v.member("guest");
            if (guest.kind != json::kind_object)
                return;
            o.peer_name = guest.member("name").text();
            o.their_country = country_code(guest.member("country").text());
            const std::string before = o.session_protocol;
            if (!calls.accept_protocol(guest.member("as").text())) {
                host_again(id_line(online_text::THEIR_SETTINGS_UNPLAYABLE));
                return;
            }
            if (o.session_protocol != before)
                calls.start_session(true);
            const std::vector<std::string> cands = json_strings(guest.member("cands"));
            const std::string relay = guest.member("relay").text();
            o.room_link->take_candidates(cands, relay, true);
            o.lobby_phase = lobby_phases::peer_given;
            phase_start_ms = o.now_ms;
            o.online_log("a player joined the room (" + normalise_player_name(o.peer_name) + "): their addresses " +
                       join_comma(cands) + ", relay " + hide_address(relay) + "; connecting");
            return;
        }
        if (a.status == 404) {
            if (o.quick_match) {
                calls.reset_room_state();
                o.room_link->clear();
                o.room_key.clear();
                o.is_host = false;
                o.mode = online_mode::joining;
                o.peer_name.clear();
                o.their_country.clear();
                restart_search();
            } else {
                room_failed(id_line(online_text::ROOM_LOST));
            }
            return;
        }
        if (a.status == 429 || a.status < 400 || a.status > 499) {
            next_poll_ms = o.now_ms + 2000;
            if (++lobby_failures == 3)
                o.notice = id_line(online_text::LOBBY_TROUBLE);
            o.online_log("waiting: " + (a.status == 0 ? a.error : "the service said " + std::to_string(a.status)));
            return;
        }
        room_failed(refusal(a, o.room_code));
        return;
    }
    case lobby_phases::joining: {
        if (!o.job) {
            if (!(next_poll_ms > 0 && o.now_ms >= next_poll_ms))
                return;
            next_poll_ms = 0;
            send_join();
            return;
        }
        if (!o.job->done.load())
            return;
        const HttpAnswerOut a = take_answer();
        json::value v;
        const bool parsed = json::parse(a.body, v);
        if ((a.status == 429 || a.status == 404) && o.join_wait_until_ms > o.now_ms) {
            next_poll_ms = o.now_ms + 4000;
            return;
        }
        if (a.status == 409 && parsed && v.member("queued").kind == json::kind_number) {
            const std::int32_t before = o.queue_position;
            o.queue_position = static_cast<std::int32_t>(std::clamp(number_of(v.member("queued")), 1.0, 99.0));
            o.queue_size =
                static_cast<std::int32_t>(std::clamp(number_of(v.member("of")), double(o.queue_position), 99.0));
            if (o.queue_position != before)
                o.online_log("in line for room " + o.room_code_text() + ": " + std::to_string(o.queue_position) + " of " +
                           std::to_string(o.queue_size));
            o.join_wait_until_ms = o.now_ms + 20000;
            next_poll_ms = o.now_ms + 4000;
            return;
        }
        if (a.status == 200 && parsed && !v.member("token").text().empty()) {
            o.join_wait_until_ms = 0;
            o.queue_position = o.queue_size = 0;
            take_found_room(v);
            return;
        }
        room_failed(refusal(a, o.room_code_text()));
        return;
    }
    case lobby_phases::searching: {
        if (!o.job) {
            if (!(next_poll_ms > 0 && o.now_ms >= next_poll_ms))
                return;
            next_poll_ms = 0;
            send_random();
            return;
        }
        if (!o.job->done.load())
            return;
        const HttpAnswerOut a = take_answer();
        json::value v;
        if (a.status == 200 && json::parse(a.body, v)) {
            lobby_failures = 0;
            const std::string role = v.member("role").text();
            const std::string code = v.member("code").text();
            // A role counts only with a room code; anything else is still waiting.
            if (role == "host" && is_room_code(code) && !v.member("key").text().empty()) {
                o.is_host = true;
                o.mode = online_mode::hosting;
                o.room_code = code;
                o.room_key = v.member("key").text();
                o.lobby_session_id = token_value(v.member("token").text());
                o.peer_name = v.member("name").text();
                o.their_country = country_code(v.member("country").text());
                if (is_room_code(v.member("wid").text()) && is_watch_key(v.member("wkey").text())) {
                    o.watch_code = normalise_code(v.member("wid").text());
                    o.watch_key = v.member("wkey").text();
                }
                o.random_ticket.clear();
                if (!calls.accept_protocol(v.member("as").text())) {
                    room_failed(id_line(online_text::MATCHED_UNPLAYABLE));
                    return;
                }
                calls.start_session(true);
                o.lobby_phase = lobby_phases::room_open;
                next_poll_ms = 0;
                o.online_log("a random opponent (" + normalise_player_name(o.peer_name) + ", " +
                           (o.their_country.empty() ? "?" : o.their_country) + "): hosting room " + o.room_code_text());
                return;
            }
            if (role == "guest" && is_room_code(code) && !v.member("token").text().empty()) {
                o.room_code = code;
                o.random_ticket.clear();
                take_found_room(v);
                if (o.lobby_phase == lobby_phases::peer_given)
                    o.online_log("a random opponent (" + normalise_player_name(o.peer_name) + ", " +
                               (o.their_country.empty() ? "?" : o.their_country) + "): joining room " + o.room_code_text());
                return;
            }
            o.random_ticket = v.member("ticket").text();
            o.pool_players = static_cast<std::int32_t>(std::clamp(number_of(v.member("players")), 0.0, 1000000.0));
            next_poll_ms = o.now_ms;
            return;
        }
        if (a.status == 404 && !o.random_ticket.empty()) {
            o.random_ticket.clear();
            next_poll_ms = o.now_ms;
            return;
        }
        if (a.status >= 400 && a.status <= 499 && a.status != 429) {
            room_failed(refusal(a, std::string()));
            return;
        }
        if (a.status == 0) {
            if (lobby_failures++ >= 2) {
                room_failed(id_line(online_text::ONLINE_UNAVAILABLE));
                return;
            }
            next_poll_ms = o.now_ms + 3000;
            return;
        }
        next_poll_ms = o.now_ms + (a.status == 429 ? 10000 : 3000);
        return;
    }
    case lobby_phases::peer_given:
        if (o.is_host && o.session && !o.room_link->state->heard && o.now_ms - phase_start_ms > 30000) {
            o.online_log("no word from the player the room was given: " + o.room_link->path_text());
            host_again(id_line(online_text::NEVER_REACHED));
        }
        return;
    default:
        return;
    }
}
