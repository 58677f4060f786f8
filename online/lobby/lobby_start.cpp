// The starts of an attempt through the lobby (a random opponent, hosting
// with a room code, joining one, watching by code), and the hosted room's
// close, its reopening and the way back to the random pool.
#include <cstdio>

#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

tr::line id_line(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}

std::string ready_text(const Online& o) {
    char content[24];
    std::snprintf(content, sizeof content, "%016llx", static_cast<unsigned long long>(o.local.rom));
    return ": getting ready (" + o.local.version + ", game files " + content + ")";
}

enum Kind { host_by_code = 1, join_by_code = 2, random_opponent = 5, watch_by_code = 6 };

}  // namespace

namespace {

// The steps the three starts share once the operation's own members are
// set: the lobby base, a link on a fresh port, the gather job.
bool open_attempt(Online& o, tr::line& failure) {
    if (!o.take_lobby_base(failure))
        return false;
    o.room_link = std::make_unique<vfnet::RoomLink>();
    o.room_link->state->allow_loopback = is_local_lobby_url(o.lobby_base);
    std::string why;
    if (!o.room_link->open_port(why)) {
        failure = tr::make_line(why);
        o.room_link.reset();
        return false;
    }
    o.room_link->state->relay_only = o.settings.hide_ip;
    o.local.name = player_name_or_default(o, o.settings.name);
    o.lobby_matched = true;
    return true;
}

}  // namespace

bool Online::find_random(const OnlineSettings& from, tr::line& failure) {
    start_reset(random_opponent, false, from, true);
    wanted_code.clear();
    if (!open_attempt(*this, failure))
        return false;
    quick_match = true;
    random_retries = 0;
    room_code.clear();
    mode = 2;
    lobby_phase = 1;
    phase_start_ms = now_ms;
    pool_players = 0;
    online_log("finding a random opponent" + ready_text(*this));
    start_job(gather(lobby_base, offer_body()));
    return true;
}

bool Online::host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    const std::string wanted = normalise_code(code);
    start_reset(host_by_code, true, from, true);
    wanted_code = wanted;
    host_retry_armed = false;
    if (!open_attempt(*this, failure))
        return false;
    mode = 1;
    lobby_phase = 1;
    phase_start_ms = now_ms;
    online_log("hosting with a room code" + ready_text(*this));
    start_job(gather(lobby_base, offer_body()));
    return true;
}

bool Online::join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) {
    const std::string wanted = normalise_code(code);
    if (wanted.size() != 6) {
        failure = id_line(online_text::ROOM_CODE_BAD);
        return false;
    }
    const std::string opponent = again ? last_match.their_name : std::string();
    start_reset(join_by_code, false, from, true);
    join_wait_until_ms = again ? now_ms + 60000 : 0;
    queue_position = queue_size = 0;
    rematch_peer_name = opponent;
    next_poll_ms = 0;
    if (!open_attempt(*this, failure))
        return false;
    room_code = wanted;
    mode = 2;
    lobby_phase = 1;
    phase_start_ms = now_ms;
    online_log("joining room " + room_code_text() + ready_text(*this));
    start_job(gather(lobby_base, offer_body()));
    return true;
}

bool Online::watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    const std::string wanted = normalise_code(code);
    if (wanted.size() != 6) {
        failure = id_line(online_text::WATCH_CODE_BAD);
        return false;
    }
    if (local.game.empty()) {
        failure = id_line(online_text::ONLINE_NOT_READY);
        return false;
    }
    ++attempt;
    stop();
    if (room2)
        room2_leave();
    last_match = LastMatch{};
    error = tr::line{};
    notice = tr::line{};
    quick_match = false;
    start_kind = watch_by_code;
    watch_target = wanted;
    take_settings(from);
    if (!take_lobby_base(failure))
        return false;
    watch(watch_target);
    return true;
}

void Online::close_room() {
    release_room_socket();
    if (!(lobby_matched && is_host && !room_key.empty()))
        return;
    start_detached_thread(lobby_url("/v1/close"),
                          "{\"code\":" + json_quote(room_code) + ",\"key\":" + json_quote(room_key) + "}");
    key_code = room_code;
    want_key = room_key;
    room_key.clear();
}

void Online::host_again(const tr::line& why) {
    const tr::line line = id_line(online_text::PLAYER_COULDNT_JOIN, {{"why", why}});
    messages.push_back({2, line});
    notice = line;
    reset_room_state();
    if (room_link)
        room_link->clear();
    if (quick_match) {
        close_room();
        is_host = false;
        mode = 2;
        peer_name.clear();
        their_country.clear();
        restart_search();
        return;
    }
    lobby_phase = 2;
    host_retry_armed = true;
    start_job([url = lobby_url("/v1/reopen"),
               body = "{\"code\":" + json_quote(room_code) + ",\"key\":" + json_quote(room_key) + "}"](Job& j) {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, body, 10000, 65536);
        j.status = r.status;
        j.body = std::move(r.body);
        j.error = std::move(r.error);
    });
}

void Online::search_again(const tr::line& why) {
    close_room();
    reset_room_state();
    if (room_link)
        room_link->clear();
    ping_check = false;
    is_host = false;
    mode = 2;
    peer_name.clear();
    their_country.clear();
    room_code.clear();
    notice = why;
    restart_search();
}

void Online::restart_search() {
    lobby_phase = 5;
    random_ticket.clear();
    pool_players = 0;
    lobby_failures = 0;
    next_poll_ms = now_ms;
    online_log("searching for a random opponent");
}
