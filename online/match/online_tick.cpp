// Once per frame: the session's receive and send, its events turned into
// the start and the end of a match, the statistics and the Auto delay.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line named(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args) {
    return tr::make_line(tr::text{id}, std::move(args));
}

}  // namespace

tr::line online_match::Runner::mismatch_line(const std::string& refusal, const std::string& protocol) {
    for (const char* lead : {"Your opponent has ", "The host has "}) {
        const std::size_t at = refusal.find(lead);
        const std::size_t end = refusal.find(", you have ");
        if (at == std::string::npos || end == std::string::npos || end < at + std::char_traits<char>::length(lead))
            continue;
        const std::string theirs = refusal.substr(at + std::char_traits<char>::length(lead),
                                                  end - at - std::char_traits<char>::length(lead));
        auto base = [](const std::string& t) { return t.substr(0, t.find('+')); };
        auto stage = [](const std::string& t) { return t.find("+stage") != std::string::npos; };
        if (base(theirs) == base(protocol) && stage(theirs) != stage(protocol))
            return tr::make_line(
                tr::text{stage(theirs) ? online_text::APART_STAGE_THEIRS : online_text::APART_STAGE_MINE});
    }
    return literal(refusal);
}

void online_match::Runner::begin_match(const std::string& peer) {
    o.mode = online_mode::in_match;
    o.match_start_ms = o.stats_ms = o.now_ms;
    stats_base = {};
    const bool relayed = o.lobby_matched && o.room_link && o.room_link->through_relay();
    if (o.lobby_matched) {
        if (o.room_link)
            o.online_log(std::string(o.room_link->through_relay() ? "connected through a relay" : "connected directly") +
                       ", " + hide_address(o.room_link->path_label()) + ": " + o.room_link->path_text());
        if (o.is_host && o.room_persists)
            o.room_alive_ms = o.now_ms;
        else
            calls.close_room();
    }
    o.messages.push_back({online_message::match_began, named(online_text::PLAYING_PRESS_START, {{"name", literal(peer)}})});
    o.local_network_hint = relayed && o.room_link->direct_on_lan();
    direct_watch = relayed;
    relay_watch = false;
    o.live_rounds = {};
    o.confirmed_rounds = {};
    for (auto& e : round_log)
        e.frame = 0xFFFFFFFF;
    next_confirm = 0;
    o.confirmed_both_joined = false;
    o.match_winner = -1;
    o.match_armed = match_draw = false;
    o.both_joined = false;
    last_in = 0;
    o.remaining = 3;
    last_joined = 0;
    left_at[0] = left_at[1] = ~0ull;
    for (int p = 0; p < 2; ++p) {
        start_scan[p] = 0;
        start_seen[p] = 0;
        rejoin_scan[p] = ~0ull;
        rejoin_pressed[p] = 0;
    }
    seen_in = 0;
    auto_start_count = 0;
    const std::int32_t step_frame = o.auto_delay_state.step_frame;
    o.auto_delay_state = {};
    o.auto_delay_state.step_frame = step_frame;
    rounds_seen = rounds_changed_frame = 0;
    o.random_retries = 0;
    o.notice = {};
    o.random_ticket.clear();
    hold_fetch.reset();
    hold_next_ms = decided_ms = o.make_way_ms = hold_sent_decided_ms = 0;
    o.watch_count = -1;
    o.watch_count_next_ms = o.now_ms + 3000;
    if (o.is_host && !o.watch_key.empty())
        calls.publish_watch();
}

void online_match::Runner::tick(double now) {
    o.now_ms = now;
    if (o.room2)
        calls.room2_poll();
    if (o.mode == online_mode::watching) {
        calls.watch_poll();
        return;
    }
    if (o.peek_fetch) {
        if (!o.peek_fetch->done.load())
            return;
        const int status = o.peek_fetch->status;
        const std::string body = o.peek_fetch->body;
        o.peek_fetch.reset();
        o.mode = o.lobby_phase = lobby_phases::none;
        o.lobby_matched = false;
        json::value v;
        tr::line why;
        const bool parsed = status == 200 && json::parse(body, v);
        if (parsed && v.member("state").text() == "playing" && v.member("watch").kind == json::kind_boolean && v.member("watch").boolean) {
            if (!calls.watch_code_start(o.settings, o.peek_code, why)) {
                o.error = why;
                o.messages.push_back({online_message::failure, why});
            }
        } else if (status == 200 || status == 404) {
            if (!calls.join_code(o.settings, o.peek_code, false, why)) {
                o.error = why;
                o.messages.push_back({online_message::failure, why});
            }
        } else {
            o.error = lobby_error_line({status, body}, o.room_code_text(), o.local.version, o.local.game);
            o.error_phase = lobby_phases::joining;
            o.start_kind = 2;
            o.messages.push_back({online_message::failure, o.error});
        }
        return;
    }
    if (o.lobby_matched && !(o.room2 && o.room2->seated))
        calls.room_poll();
    if (!o.session)
        return;
    calls.push_poll();
    o.session->poll(o.now_ms);
    room_line();
    while (o.session && !o.session->events.empty()) {
        const vfnet::Session::Event event = o.session->events.front();
        o.session->events.pop_front();
        if (event.kind == vfnet::Session::begun) {
            if (o.lobby_matched && o.quick_match && o.settings.max_ping > 0) {
                o.ping_check = true;
                ping_check_ms = o.now_ms;
                connect_text = event.text;
                o.online_log(std::string(o.room_link && o.room_link->through_relay() ? "connected through a relay"
                                                                                : "connected directly") +
                           ": the ping measured first (at most " + std::to_string(o.settings.max_ping) + " ms)");
            } else {
                begin_match(event.text);
            }
        } else if (event.kind == vfnet::Session::ended) {
            if (o.room2 && o.room2->seated)
                calls.room2_session_ended(event);
            else
                session_ended(event);
            return;
        }
    }
    if (!o.session)
        return;
    if (o.ping_check && o.session->state == 1) {
        const double p = o.session->ping_ms;
        if (o.session->ping_samples >= 30 || o.now_ms - ping_check_ms >= 10000) {
            o.ping_check = false;
            const std::string ms = std::to_string(static_cast<int>(p + 0.5));
            const std::string limit = std::to_string(o.settings.max_ping);
            if (p > o.settings.max_ping) {
                o.online_log("the ping to " + calls.their_name() + " " + ms + " ms, over the " + limit +
                           " ms allowed (Online settings): searching again");
                o.session->leave(1);
                if (!o.room_code.empty())
                    o.avoid.push_back({o.room_code, o.now_ms});
                calls.search_again(named(online_text::TOO_FAR_FOR_YOU,
                                   {{"name", literal(calls.their_name())}, {"ms", literal(ms)}, {"limit", literal(limit)}}));
                return;
            }
            o.online_log("the ping to " + calls.their_name() + " " + ms + " ms: within the " + limit + " ms allowed");
            begin_match(connect_text);
        }
    }
    if (o.mode == online_mode::in_match && o.room_link) {
        if (direct_watch && !o.room_link->through_relay()) {
            o.local_network_hint = false;
            relay_watch = true;
            direct_watch = false;
            o.online_log("now directly, " + hide_address(o.room_link->path_label()) + ": " + o.room_link->path_text());
        } else if (relay_watch && o.room_link->through_relay()) {
            relay_watch = false;
            o.local_network_hint = o.lobby_matched && o.room_link->direct_on_lan();
            o.online_log("back on the relay, " + hide_address(o.room_link->path_label()) + ": " + o.room_link->path_text());
        }
    }
    if (o.session && o.mode == online_mode::in_match)
        match_figures();
}

void online_match::Runner::match_figures() {
    vfnet::Session& s = *o.session;
    if (o.now_ms - o.stats_ms >= 10000) {
        if (o.stats_ms > 0) {
            const std::uint64_t rollbacks = s.rollbacks - stats_base.rollbacks;
            const std::uint64_t rerun = s.frames_rerun - stats_base.frames_rerun;
            const std::string relay = o.room_link && o.room_link->through_relay() ? ", through a relay" : "";
            char line[512];
            std::snprintf(line, sizeof line,
                          "online: frame %u, ping %.0f ms, delay %d, %llu rollbacks (%.1f frames on average, %d the "
                          "most in the last second), %llu stalls for the other side, %llu waits to keep in time, "
                          "%.1f frames ahead%s",
                          s.frame, s.ping_ms, s.config.input_delay, static_cast<unsigned long long>(rollbacks),
                          rollbacks ? double(rerun) / double(rollbacks) : 0.0, s.rerun_max_1s,
                          static_cast<unsigned long long>(s.stalls - stats_base.stalls),
                          static_cast<unsigned long long>(s.sync_waits - stats_base.sync_waits),
                          static_cast<double>(s.ahead_frames), relay.c_str());
            o.log_direct(line);
            const std::uint64_t steps = s.frames_stepped - stats_base.steps;
            if (steps > 0) {
                const double n = double(steps);
                const double save = s.save_ms - stats_base.save_ms, frame = s.advance_ms - stats_base.advance_ms;
                const double again = s.rerun_ms - stats_base.rerun_ms, check = s.check_ms - stats_base.check_ms;
                std::snprintf(line, sizeof line,
                              "online: a frame's step %.2f ms on average, %.1f the worst: its save %.2f, its frame "
                              "%.2f, frames run again %.2f, the desync check %.2f; of late a step %.2f, a frame run "
                              "again %.2f: %d frames can be run again here, %d there",
                              (save + frame + again + check) / n, s.worst_step_ms, save / n, frame / n, again / n,
                              check / n, s.step_ms_avg, s.rerun_ms_per_frame,
                              vfnet::Session::lead_estimate(o.auto_delay_state, s), s.peer_rollback);
                o.log_direct(line);
            }
        }
        s.worst_step_ms = 0;
        stats_base = {s.rollbacks, s.frames_rerun, s.stalls, s.sync_waits, s.frames_stepped,
                      s.save_ms,   s.advance_ms,   s.rerun_ms, s.check_ms};
        o.stats_ms = o.now_ms;
    }
    s.rollback_capacity = static_cast<std::uint8_t>(vfnet::Session::lead_estimate(o.auto_delay_state, s));
    if (!o.auto_delay)
        return;
    const bool slow = s.frames_stepped > 0 && (s.save_ms + s.advance_ms) / double(s.frames_stepped) > 7.0;
    if (!o.auto_delay_logged)
        o.auto_delay_state.slow = slow;
    if (static_cast<std::int32_t>(o.live_rounds.round_changes) != rounds_seen) {
        rounds_seen = static_cast<std::int32_t>(o.live_rounds.round_changes);
        rounds_changed_frame = static_cast<std::int32_t>(s.frame);
    }
    const bool recent = rounds_seen >= 1 && std::int64_t(s.frame) - rounds_changed_frame < 90;
    const int wanted = vfnet::Session::stats_text(o.auto_delay_state, s, recent, o.now_ms);
    const int old = s.config.input_delay;
    if (wanted < 0)
        return;
    const int now_delay = std::min(wanted, 15);
    if (now_delay == old) {
        if (!o.auto_delay_logged)
            o.online_log("Auto input delay " + std::to_string(now_delay) + " (" + o.auto_delay_state.reason + ")");
    } else {
        s.config.input_delay = now_delay;
        o.online_log(o.auto_delay_logged ? "input delay " + std::to_string(old) + " to " + std::to_string(now_delay) +
                                           " (" + o.auto_delay_state.reason + ")"
                                     : "Auto input delay " + std::to_string(now_delay) + " (" +
                                           o.auto_delay_state.reason + ")");
    }
    o.auto_delay_logged = true;
}
