// The end of a session, the hosted room's line during a match, stopping
// everything, and the record of how a match ended.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line named(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}
bool has_text(const tr::line& l) { return l.id >= 0 || !l.literal.empty(); }

}  // namespace

void online_match::Runner::room_line() {
    if (!(o.room_persists && o.is_host && !o.quick_match && o.lobby_matched && !o.room_key.empty() && o.mode == online_mode::in_match && o.session &&
          o.session->state == 1))
        return;
    if (o.make_way_ms > 0) {
        if (o.now_ms >= o.make_way_ms && !o.session->interrupted) {
            o.make_way_ms = 0;
            o.online_log("someone in the room's line: " + calls.their_name() + " makes way for them");
            match_ended(named(online_text::MADE_WAY_HOST, {{"name", literal(calls.their_name())}}), false);
            o.session->leave(2);
        }
        return;
    }
    const bool decided = o.both_joined && o.live_rounds.last_sides != 3;
    if (!decided) {
        decided_ms = 0;
    } else if (decided_ms <= 0) {
        decided_ms = hold_next_ms = o.now_ms;
        line_count = -2;
    }
    if (hold_fetch && hold_fetch->done.load()) {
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
                o.online_log("the match decided: " +
                           std::string(q < 0    ? "the room's line not known (the lobby didn't say): the loser's Start plays on"
                                       : q == 0 ? "nobody in the room's line: the loser's Start plays on"
                                                : std::to_string(q) + " in the room's line: the guest makes way"));
            line_count = q;
            if (q > 0)
                o.make_way_ms = std::max(sent + 3000, o.now_ms + 2000);
        }
    }
    if (!hold_fetch && decided_ms > 0 && o.now_ms >= hold_next_ms) {
        hold_next_ms = o.now_ms + 10000;
        hold_sent_decided_ms = decided_ms;
        hold_fetch = calls.fetch("POST", calls.lobby_url("/v1/hold"),
                           "{\"code\":" + json_quote(o.room_code) + ",\"key\":" + json_quote(o.room_key) + "}", 5000, 4096);
    }
}

void online_match::Runner::session_ended(const vfnet::Session::Event& event) {
    const int r = o.session->end_reason;
    const int f = o.session->peer_bye_reason;
    o.ping_check = false;
    if (o.lobby_matched && o.quick_match && o.room_link && r == 2 && f == 1) {
        o.online_log(calls.their_name() + " left: the ping over their limit; searching again");
        if (!o.room_code.empty())
            o.avoid.push_back({o.room_code, o.now_ms});
        calls.search_again(named(online_text::TOO_FAR_FOR_THEM, {{"name", literal(calls.their_name())}}));
        return;
    }
    bool stay = false;
    bool told = false;
    if (o.mode == online_mode::in_match) {
        tr::line line;
        told = true;
        if (r == 1) {
            told = false;
        } else if (r == 2 && o.lobby_matched && !o.is_host && f == 2) {
            o.online_log(calls.their_name() + "'s room has someone in its line: this player made way for them");
            line = named(online_text::MADE_WAY_GUEST, {{"name", literal(calls.their_name())}});
        } else if (r == 2) {
            line = named(online_text::OPPONENT_LEFT, {{"name", literal(calls.their_name())}});
        } else if (r == 3) {
            line = named(online_text::OPPONENT_STOPPED, {{"name", literal(calls.their_name())}});
        } else if (r == 4) {
            line = named(online_text::MATCH_OUT_OF_STEP);
        } else {
            line = literal(event.text);
        }
        if (told) {
            match_ended(line, r == 3);
            o.messages.push_back({online_message::match_ended, o.last_match.line});
        }
        stay = o.lobby_matched && o.is_host && o.room_persists && !o.quick_match && !o.room_key.empty() && r != 4;
    } else if (o.is_host && (r == 2 || r == 5 || r == 6)) {
        if (o.lobby_matched) {
            calls.host_again(literal(event.text));
            return;
        }
        const tr::line why = r == 5 ? mismatch_line(event.text, o.local.version) : literal(event.text);
        const tr::line line = named(online_text::PLAYER_COULDNT_JOIN, {{"why", why}});
        o.messages.push_back({online_message::failure, line});
        o.notice = line;
        tr::line failure;
        if (!open_host_session(failure)) {
            o.messages.push_back({online_message::match_ended, failure});
            calls.reset_room_state();
            direct_link.reset();
            o.mode = online_mode::idle;
        }
        return;
    } else {
        if (o.room_link)
            o.online_log("didn't connect: " + o.room_link->path_text());
        bool tell = false;
        if (o.is_host) {
            tell = r != 1;
        } else if (o.lobby_matched && o.quick_match && o.room_link && r != 1 && o.random_retries++ < 2) {
            calls.reset_room_state();
            o.room_link->clear();
            o.mode = online_mode::joining;
            o.peer_name.clear();
            o.their_country.clear();
            calls.restart_search();
            return;
        } else if (r != 1) {
            tell = true;
            o.error = r == 5 ? mismatch_line(event.text, o.local.version) : literal(event.text);
            if (!o.lobby_matched) {
                o.error_phase = lobby_phases::peer_given;
                if (r == 6 && is_private_ipv4(peer_address))
                    o.error = named(online_text::LOCAL_ADDRESS_FAIL, {{"why", o.error}, {"address", literal(peer_address)}});
            } else {
                o.error_phase = o.lobby_phase;
                if (o.room_link && o.room_link->direct_on_lan())
                    o.error = named(online_text::MAC_LOCAL_NETWORK);
                else if (r == 6)
                    o.error = named(online_text::COULDNT_CONNECT_TO, {{"name", literal(calls.their_name())}});
            }
        }
        if (tell)
            o.messages.push_back({online_message::failure, has_text(o.error) ? o.error : literal(event.text)});
    }
    // The clean-up.
    const std::string code = o.room_code;
    if (stay) {
        o.key_code = o.room_code;
        o.want_key = o.room_key;
        o.room_key.clear();
    }
    calls.close_room();
    calls.reset_room_state();
    direct_link.reset();
    o.room_link.reset();
    o.job.reset();
    o.mode = o.lobby_phase = lobby_phases::none;
    o.lobby_matched = false;
    if (stay) {
        const Online::LastMatch kept = o.last_match;
        o.online_log("the room stays: open again for the next in line");
        tr::line why;
        if (!calls.host_code(o.settings, code, why))
            o.online_log("the room couldn't open again: " + tr::render(why, 0));
        o.last_match = kept;
        // The room's page comes back: it says why the match ended, as the
        // guest's screen does, until the next guest comes.
        if (told && o.mode != online_mode::idle)
            o.notice = kept.line;
    }
}

void online_match::Runner::match_ended(const tr::line& line, bool stopped_answering) {
    Online::LastMatch m;
    m.valid = true;
    m.was_host = o.is_host;
    m.via_lobby = o.lobby_matched;
    m.stopped_answering = stopped_answering;
    m.quick_match = o.quick_match;
    m.relayed = o.room_link && o.room_link->through_relay();
    m.line = line;
    m.their_name = calls.their_name();
    m.room_code = o.lobby_matched ? o.room_code : std::string();
    m.peer_address = o.lobby_matched ? std::string() : peer_address;
    m.seconds = static_cast<std::int32_t>((o.now_ms - o.match_start_ms) / 1000);
    m.ping_ms = o.session ? static_cast<std::int32_t>(o.session->ping_ms + 0.5) : 0;
    m.wins[0] = static_cast<std::int32_t>(o.live_rounds.match_wins[0]);
    m.wins[1] = static_cast<std::int32_t>(o.live_rounds.match_wins[1]);
    m.countries[o.is_host ? 0 : 1] = o.own_country;
    m.countries[o.is_host ? 1 : 0] = o.their_country;
    o.last_match = std::move(m);
    char text[512];
    std::snprintf(text, sizeof text, "online: the match with %s ended after %d s: %s", o.last_match.their_name.c_str(),
                  o.last_match.seconds, tr::render(line, 0).c_str());
    o.log_direct(text);
    calls.end_publishing();
}

void online_match::Runner::stop(bool keep_record, int farewell) {
    // A room's rules are for its seats only: what this program hosts next
    // carries the player's own.
    o.adapter.stage_rule = -1;
    o.adapter.dural_off = false;
    o.adapter.ranking_rule = 2;
    o.adapter.sent_identity.clear();
    o.adapter.sent_screen_shape = -1;
    o.listed_name.clear();
    if (o.room_link && o.mode != online_mode::in_match && o.lobby_phase == lobby_phases::peer_given)
        o.online_log("stopped while connecting: " + o.room_link->path_text());
    calls.lobby_farewells();
    if (o.session) {
        if (!keep_record && o.mode == online_mode::in_match)
            match_ended(named(online_text::NET_YOU_LEFT), false);
        if (o.session->state != 2)
            o.session->leave(static_cast<std::uint8_t>(farewell));
    }
    calls.close_room();
    if (o.mode == online_mode::watching)
        o.online_log("stopped watching " + o.watch_code_text());
    calls.release_room_socket();
    o.room_socket_off = false;
    o.room_socket_closes = 0;
    o.room_socket_retry_ms = 0;
    calls.stop_publishing();
    calls.stop_watching();
    o.peek_fetch.reset();
    hold_fetch.reset();
    decided_ms = o.make_way_ms = hold_sent_decided_ms = 0;
    o.watch_code.clear();
    o.watch_key.clear();
    o.watch_count = -1;
    o.room_persists = false;
    o.queue_position = o.queue_size = 0;
    o.adapter.sound_held = false;
    calls.reset_room_state();
    direct_link.reset();
    drop_link.reset();
    lag_link.reset();
    if (o.room2) {
        if (o.room_link) {
            o.room_link->clear();
            o.room2->link = std::move(o.room_link);
        }
        o.room2->seated = false;
    }
    o.room_link.reset();
    o.job.reset();
    o.mode = online_mode::idle;
    o.lobby_phase = lobby_phases::none;
    o.lobby_matched = false;
    o.ping_check = false;
}

void online_match::Runner::release_links() {
    drop_link.reset();
    lag_link.reset();
    o.room_link.reset();
    direct_link.reset();
}
