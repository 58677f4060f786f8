// The end of a session, the hosted room's line during a match, stopping
// everything, and the record of how a match ended.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

// Decides what happens when a session ends, and tears everything down when the player stops. A
// match's end is recorded in last_match while the session, names and scores are still there, and
// the clean-up follows. Depending on the reason and on who hosted, the end leads to a new search,
// a reopened room or port, or an error shown to the player. In a lasting lobby room the host also
// asks the lobby, once a match is decided, whether others wait, and if so ends the session to let
// the next one in.
tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line named(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}
// A line holds either a text id, which is zero or more, or literal words; with neither it is
// empty.
bool has_text(const tr::line& l) { return l.id >= 0 || !l.literal.empty(); }

}  // namespace

// Does one step per call and never waits for the lobby's answer. It applies only to the host of a
// lasting lobby room, outside quick match, during a match with a running session.
void Online::room_line() {
    if (!(room_persists && is_host && !quick_match && lobby_matched && !room_key.empty() && mode == 3 && session &&
          session->state == 1))
        return;
    // Once the time to make way is set, this branch alone runs: no more questions go out and a new
    // round doesn't cancel it. An interrupted session delays the leaving until it recovers.
    if (make_way_ms > 0) {
        if (now_ms >= make_way_ms && !session->interrupted) {
            make_way_ms = 0;
            online_log("someone in the room's line: " + their_name() + " makes way for them");
            // The record is made before leaving. The guest's side reads the farewell 2 in
            // session_ended and shows that it made way.
            match_ended(named(online_text::MADE_WAY_HOST, {{"name", literal(their_name())}}), false);
            session->leave(2);
        }
        return;
    }
    const bool decided = both_joined && live_rounds.last_sides != 3;
    if (!decided) {
        decided_ms = 0;
    } else if (decided_ms <= 0) {
        // The first question goes out in this same call if none is pending. The -2 differs from
        // every possible answer, -1 for unknown included, so the first answer is logged.
        decided_ms = hold_next_ms = now_ms;
        line_count = -2;
    }
    if (hold_fetch && hold_fetch->done.load()) {
        // A failed request or an unreadable answer stays at -1, which makes nobody leave. Numbers
        // are held to 0 to 99.
        int q = -1;
        json::value v;
        if (hold_fetch->status == 200 && json::parse(hold_fetch->body, v) &&
            v.member("queue").kind == json::kind_number)
            q = static_cast<int>(std::clamp(v.member("queue").number, 0.0, 99.0));
        hold_fetch.reset();
        if (hold_sent_decided_ms > 0) {
            const double sent = hold_sent_decided_ms;
            hold_sent_decided_ms = 0;
            if (q != line_count)
                online_log("the match decided: " +
                           std::string(q < 0    ? "the room's line not known (the lobby didn't say): the loser's Start plays on"
                                       : q == 0 ? "nobody in the room's line: the loser's Start plays on"
                                                : std::to_string(q) + " in the room's line: the guest makes way"));
            line_count = q;
            // The guest leaves at least 3 s after the decision and 2 s after the answer. Decided
            // at 10000 and answered at 10400, that is 13000; answered at 12500, it is 14500.
            if (q > 0)
                make_way_ms = std::max(sent + 3000, now_ms + 2000);
        }
    }
    // One request at a time, ten seconds apart, for as long as the match stays decided.
    if (!hold_fetch && decided_ms > 0 && now_ms >= hold_next_ms) {
        hold_next_ms = now_ms + 10000;
        hold_sent_decided_ms = decided_ms;
        hold_fetch = fetch("POST", lobby_url("/v1/hold"),
                           "{\"code\":" + json_quote(room_code) + ",\"key\":" + json_quote(room_key) + "}", 5000, 4096);
    }
}

// Handles three cases: a match that was running, a host whose guest didn't get in, and a
// connection that failed. The first and most of the third reach the clean-up at the end; the
// others return early with the next session or search under way.
void Online::session_ended(const vfnet::Session::Event& event) {
    const int r = session->end_reason;
    const int f = session->peer_bye_reason;
    ping_check = false;
    if (lobby_matched && quick_match && room_link && r == 2 && f == 1) {
        online_log(their_name() + " left: the ping over their limit; searching again");
        // The room is noted with the time, so the new search can pass it over.
        if (!room_code.empty())
            avoid.push_back({room_code, now_ms});
        search_again(named(online_text::TOO_FAR_FOR_THEM, {{"name", literal(their_name())}}));
        return;
    }
    bool stay = false;
    bool told = false;
    if (mode == 3) {
        tr::line line;
        told = true;
        // Reason 1 makes no record here. The paths in these functions that leave on purpose call
        // match_ended themselves beforehand.
        if (r == 1) {
            told = false;
        } else if (r == 2 && lobby_matched && !is_host && f == 2) {
            online_log(their_name() + "'s room has someone in its line: this player made way for them");
            line = named(online_text::MADE_WAY_GUEST, {{"name", literal(their_name())}});
        } else if (r == 2) {
            line = named(online_text::OPPONENT_LEFT, {{"name", literal(their_name())}});
        } else if (r == 3) {
            line = named(online_text::OPPONENT_STOPPED, {{"name", literal(their_name())}});
        } else if (r == 4) {
            line = named(online_text::MATCH_OUT_OF_STEP);
        } else {
            line = literal(event.text);
        }
        if (told) {
            match_ended(line, r == 3);
            messages.push_back({1, last_match.line});
        }
        // The room stays open for the next guest unless the match went out of step.
        stay = lobby_matched && is_host && room_persists && !quick_match && !room_key.empty() && r != 4;
    } else if (is_host && (r == 2 || r == 5 || r == 6)) {
        if (lobby_matched) {
            host_again(literal(event.text));
            return;
        }
        const tr::line why = r == 5 ? mismatch_line(event.text, local.version) : literal(event.text);
        const tr::line line = named(online_text::PLAYER_COULDNT_JOIN, {{"why", why}});
        messages.push_back({2, line});
        notice = line;
        tr::line failure;
        // A direct host goes back to waiting on the same port. If the port can't be opened again,
        // hosting ends with mode 0.
        if (!open_host_session(failure)) {
            messages.push_back({1, failure});
            reset_room_state();
            direct_link.reset();
            mode = 0;
        }
        return;
    } else {
        if (room_link)
            online_log("didn't connect: " + room_link->path_text());
        bool tell = false;
        if (is_host) {
            // The retry count is tested last, so it rises only when the other conditions hold. Two
            // failures restart the search silently and the third is shown.
            tell = r != 1;
        } else if (lobby_matched && quick_match && room_link && r != 1 && random_retries++ < 2) {
            reset_room_state();
            room_link->clear();
            mode = 2;
            peer_name.clear();
            their_country.clear();
            restart_search();
            return;
        } else if (r != 1) {
            tell = true;
            error = r == 5 ? mismatch_line(event.text, local.version) : literal(event.text);
            if (!lobby_matched) {
                error_phase = 6;
                // With a private address the usual cause is explained as well, and the first error
                // is kept inside the new line as its reason.
                if (r == 6 && is_private_ipv4(peer_address))
                    error = named(online_text::LOCAL_ADDRESS_FAIL, {{"why", error}, {"address", literal(peer_address)}});
            } else {
                error_phase = lobby_phase;
                if (room_link && room_link->direct_on_lan())
                    error = named(online_text::MAC_LOCAL_NETWORK);
                else if (r == 6)
                    error = named(online_text::COULDNT_CONNECT_TO, {{"name", literal(their_name())}});
            }
        }
        if (tell)
            messages.push_back({2, has_text(error) ? error : literal(event.text)});
    }
    // The clean-up.
    const std::string code = room_code;
    // The code and key are put aside for reopening, and room_key is emptied before close_room
    // runs.
    if (stay) {
        key_code = room_code;
        want_key = room_key;
        room_key.clear();
    }
    close_room();
    reset_room_state();
    direct_link.reset();
    room_link.reset();
    job.reset();
    mode = lobby_phase = 0;
    lobby_matched = false;
    if (stay) {
        // Reopening goes through the normal hosting start, so the record is copied before it and
        // put back after, whether or not the room opened.
        const LastMatch kept = last_match;
        online_log("the room stays: open again for the next in line");
        tr::line why;
        if (!host_code(settings, code, why))
            online_log("the room couldn't open again: " + tr::render(why, 0));
        last_match = kept;
        // The room's page comes back: it says why the match ended, as the
        // guest's screen does, until the next guest comes.
        if (told && mode != 0)
            notice = kept.line;
    }
}

// Must run before the session, room and names are reset, since it copies from all of them. A
// second call replaces the first record.
void Online::match_ended(const tr::line& line, bool stopped_answering) {
    LastMatch m;
    m.valid = true;
    m.was_host = is_host;
    m.via_lobby = lobby_matched;
    m.stopped_answering = stopped_answering;
    m.quick_match = quick_match;
    m.relayed = room_link && room_link->through_relay();
    m.line = line;
    m.their_name = their_name();
    m.room_code = lobby_matched ? room_code : std::string();
    // Just one of the room code and the peer address is kept, depending on how the players met.
    m.peer_address = lobby_matched ? std::string() : peer_address;
    m.seconds = static_cast<std::int32_t>((now_ms - match_start_ms) / 1000);
    // Adding 0.5 rounds to the nearest millisecond: 41.6 becomes 42.
    m.ping_ms = session ? static_cast<std::int32_t>(session->ping_ms + 0.5) : 0;
    m.wins[0] = static_cast<std::int32_t>(live_rounds.match_wins[0]);
    m.wins[1] = static_cast<std::int32_t>(live_rounds.match_wins[1]);
    // Index 0 is the host's country and index 1 the guest's, on both machines.
    m.countries[is_host ? 0 : 1] = own_country;
    m.countries[is_host ? 1 : 0] = their_country;
    last_match = std::move(m);
    char text[512];
    std::snprintf(text, sizeof text, "online: the match with %s ended after %d s: %s", last_match.their_name.c_str(),
                  last_match.seconds, tr::render(line, 0).c_str());
    log_direct(text);
    // Sends the watchers the final push, which needs watch_code and watch_key, so it has to come
    // before stop clears them.
    end_publishing();
}

// Returns everything to idle from any mode. With keep_record set, last_match is left as it is;
// farewell is the reason sent to the other player.
void Online::stop(bool keep_record, int farewell) {
    // A room's rules are for its seats only: what this program hosts next
    // carries the player's own.
    adapter.stage_rule = -1;
    adapter.dural_off = false;
    adapter.ranking_rule = 2;
    adapter.sent_identity.clear();
    adapter.sent_screen_shape = -1;
    listed_name.clear();
    if (room_link && mode != 3 && lobby_phase == 6)
        online_log("stopped while connecting: " + room_link->path_text());
    lobby_farewells();
    if (session) {
        // As in room_line, the record comes before the leaving. A session already in state 2 gets
        // no farewell.
        if (!keep_record && mode == 3)
            match_ended(named(online_text::NET_YOU_LEFT), false);
        if (session->state != 2)
            session->leave(static_cast<std::uint8_t>(farewell));
    }
    close_room();
    if (mode == 4)
        online_log("stopped watching " + watch_code_text());
    release_room_socket();
    room_socket_off = false;
    room_socket_closes = 0;
    room_socket_retry_ms = 0;
    stop_publishing();
    stop_watching();
    peek_fetch.reset();
    // A late answer about the line must not make a guest leave the next room, so the request and
    // its times go together.
    hold_fetch.reset();
    decided_ms = make_way_ms = hold_sent_decided_ms = 0;
    watch_code.clear();
    watch_key.clear();
    watch_count = -1;
    room_persists = false;
    queue_position = queue_size = 0;
    adapter.sound_held = false;
    reset_room_state();
    direct_link.reset();
    drop_link.reset();
    lag_link.reset();
    // If room2 exists it takes over the cleared room link, and the reset below then has nothing to
    // free. Otherwise that reset destroys the link.
    if (room2) {
        if (room_link) {
            room_link->clear();
            room2->link = std::move(room_link);
        }
        room2->seated = false;
    }
    room_link.reset();
    job.reset();
    mode = 0;
    lobby_phase = 0;
    lobby_matched = false;
    ping_check = false;
}
