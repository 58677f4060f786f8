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

// The rom value prints as 16 zero-padded hex digits, so 0x1a2b gives 0000000000001a2b; with the
// ending zero that takes 17 of the 24 bytes.
std::string ready_text(const Online& o) {
    char content[24];
    std::snprintf(content, sizeof content, "%016llx", static_cast<unsigned long long>(o.local.rom));
    return ": getting ready (" + o.local.version + ", game files " + content + ")";
}

// Handed to start_reset as the kind of attempt; watch_code_start, which does not call start_reset,
// stores its value in start_kind itself.
enum Kind { host_by_code = 1, join_by_code = 2, random_opponent = 5, watch_by_code = 6 };

}  // namespace

// The steps the three starts share once the operation's own members are
// set: the lobby base, a link on a fresh port, the gather job.
bool online_lobby::Lobby::open_attempt(tr::line& failure) {
    if (!take_lobby_base(failure))
        return false;
    // Made only once the lobby base is accepted. After success the caller still has to set the
    // mode, the phase and its start time, and start the gather job.
    o.room_link = std::make_unique<vfnet::RoomLink>();
    o.room_link->state->allow_loopback = is_local_lobby_url(o.lobby_base);
    std::string why;
    if (!o.room_link->open_port(why)) {
        failure = tr::make_line(why);
        // A link without a port is not kept, so room_link is null after this failure.
        o.room_link.reset();
        return false;
    }
    o.room_link->state->relay_only = o.settings.hide_ip;
    o.local.name = player_name_or_default(o, o.settings.name);
    o.lobby_matched = true;
    return true;
}


bool online_lobby::Lobby::find_random(const OnlineSettings& from, tr::line& failure) {
    calls.start_reset(random_opponent, false, from, true);
    o.wanted_code.clear();
    if (!open_attempt(failure))
        return false;
    // Set only after open_attempt succeeds, so a failed start returns without entering the
    // gathering phase.
    o.quick_match = true;
    o.random_retries = 0;
    o.room_code.clear();
    o.mode = online_mode::joining;
    o.lobby_phase = lobby_phases::gathering;
    phase_start_ms = o.now_ms;
    o.pool_players = 0;
    o.online_log("finding a random opponent" + ready_text(o));
    start_job(gather(o.lobby_base, offer_body()));
    return true;
}

bool online_lobby::Lobby::host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    // Normalised before start_reset, so code may refer to a string that the reset changes.
    const std::string wanted = normalise_code(code);
    calls.start_reset(host_by_code, true, from, true);
    o.wanted_code = wanted;
    // host_again arms this when it reopens a room; a fresh start begins unarmed.
    host_retry_armed = false;
    if (!open_attempt(failure))
        return false;
    o.mode = online_mode::hosting;
    o.lobby_phase = lobby_phases::gathering;
    phase_start_ms = o.now_ms;
    o.online_log("hosting with a room code" + ready_text(o));
    start_job(gather(o.lobby_base, offer_body()));
    return true;
}

bool online_lobby::Lobby::join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) {
    const std::string wanted = normalise_code(code);
    // Checked before start_reset, so a mistyped code leaves the current attempt as it was.
    if (wanted.size() != 6) {
        failure = id_line(online_text::ROOM_CODE_BAD);
        return false;
    }
    // Copied out before start_reset, so the name does not depend on what the reset does to
    // last_match.
    const std::string opponent = again ? o.last_match.their_name : std::string();
    calls.start_reset(join_by_code, false, from, true);
    // A repeated join gets a limit 60 s ahead: at now_ms 5000 it is 65000. A first join stores 0.
    o.join_wait_until_ms = again ? o.now_ms + 60000 : 0;
    o.queue_position = o.queue_size = 0;
    o.rematch_peer_name = opponent;
    next_poll_ms = 0;
    if (!open_attempt(failure))
        return false;
    o.room_code = wanted;
    o.mode = online_mode::joining;
    o.lobby_phase = lobby_phases::gathering;
    phase_start_ms = o.now_ms;
    o.online_log("joining room " + o.room_code_text() + ready_text(o));
    start_job(gather(o.lobby_base, offer_body()));
    return true;
}

// Does not go through open_attempt: no room link is opened and no gather job started here, so the
// fields of the previous attempt are cleared by hand below.
bool online_lobby::Lobby::watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) {
    const std::string wanted = normalise_code(code);
    if (wanted.size() != 6) {
        failure = id_line(online_text::WATCH_CODE_BAD);
        return false;
    }
    // Both refusals come before the attempt count moves and calls.stop runs, so they disturb
    // nothing. A lobby base refused further down comes after the running attempt was stopped.
    if (o.local.game.empty()) {
        failure = id_line(online_text::ONLINE_NOT_READY);
        return false;
    }
    ++o.attempt;
    calls.stop();
    if (o.room2)
        calls.room2_leave();
    o.last_match = Online::LastMatch{};
    o.error = tr::line{};
    o.notice = tr::line{};
    o.quick_match = false;
    o.start_kind = watch_by_code;
    o.watch_target = wanted;
    o.take_settings(from);
    if (!take_lobby_base(failure))
        return false;
    calls.watch(o.watch_target);
    return true;
}

// Releases the room's socket in every case, but posts the close only for a matched host that still
// holds a room key.
void online_lobby::Lobby::close_room() {
    release_room_socket();
    if (!(o.lobby_matched && o.is_host && !o.room_key.empty()))
        return;
    start_detached_thread(lobby_url("/v1/close"),
                          "{\"code\":" + json_quote(o.room_code) + ",\"key\":" + json_quote(o.room_key) + "}");
    // Code and key are remembered as a pair before the key is cleared. The empty room_key then
    // makes a second close_room return without posting again.
    o.key_code = o.room_code;
    o.want_key = o.room_key;
    o.room_key.clear();
}

// Reports the failed join, then takes one of two ways: a quick match gives up its room and returns
// to the search, while a room with a code is reopened under the same code and key.
void online_lobby::Lobby::host_again(const tr::line& why) {
    const tr::line line = id_line(online_text::PLAYER_COULDNT_JOIN, {{"why", why}});
    o.messages.push_back({online_message::failure, line});
    o.notice = line;
    calls.reset_room_state();
    if (o.room_link)
        o.room_link->clear();
    if (o.quick_match) {
        // close_room tests is_host, so it has to run before the flag drops; the other way round
        // the close would not be posted.
        close_room();
        o.is_host = false;
        o.mode = online_mode::joining;
        o.peer_name.clear();
        o.their_country.clear();
        restart_search();
        return;
    }
    o.lobby_phase = lobby_phases::opening;
    host_retry_armed = true;
    // URL and body are built now and captured by value, so the job reads nothing from the online
    // object when it runs. The body needs room_key, and close_room, which clears it, is not called
    // on this path.
    start_job([url = lobby_url("/v1/reopen"),
               body = "{\"code\":" + json_quote(o.room_code) + ",\"key\":" + json_quote(o.room_key) + "}"](Job& j) {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, body, 10000, 65536);
        j.status = r.status;
        j.body = std::move(r.body);
        j.error = std::move(r.error);
    });
}

void online_lobby::Lobby::search_again(const tr::line& why) {
    // Comes first because close_room reads is_host and room_code, which are both cleared below.
    close_room();
    calls.reset_room_state();
    if (o.room_link)
        o.room_link->clear();
    o.ping_check = false;
    o.is_host = false;
    o.mode = online_mode::joining;
    o.peer_name.clear();
    o.their_country.clear();
    o.room_code.clear();
    o.notice = why;
    restart_search();
}

// Leaves mode and is_host alone: host_again and search_again set them to a joining, non-hosting
// state before they call this.
void online_lobby::Lobby::restart_search() {
    o.lobby_phase = lobby_phases::searching;
    o.random_ticket.clear();
    o.pool_players = 0;
    lobby_failures = 0;
    // Sets the next poll to the present time instead of a later one, so the new search need not
    // sit out an earlier delay.
    next_poll_ms = o.now_ms;
    o.online_log("searching for a random opponent");
}
