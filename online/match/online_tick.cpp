// Once per frame: the session's receive and send, its events turned into
// the start and the end of a match, the statistics and the Auto delay.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

// For text that is already final, such as names and numbers, to be put into a translated line.
tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line named(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args) {
    return tr::make_line(tr::text{id}, std::move(args));
}

}  // namespace

// Takes the other side's protocol out of the refusal's wording. With "The host has A+stage, you
// have A", theirs is "A+stage": the bases agree and only the stage mark differs, so a translated
// line is returned. Any other refusal comes back word for word.
tr::line Online::mismatch_line(const std::string& refusal, const std::string& protocol) {
    for (const char* lead : {"Your opponent has ", "The host has "}) {
        const std::size_t at = refusal.find(lead);
        const std::size_t end = refusal.find(", you have ");
        // The last test keeps the length passed to substr below from wrapping when the second
        // phrase starts before the first one ends.
        if (at == std::string::npos || end == std::string::npos || end < at + std::char_traits<char>::length(lead))
            continue;
        const std::string theirs = refusal.substr(at + std::char_traits<char>::length(lead),
                                                  end - at - std::char_traits<char>::length(lead));
        // Without a '+' find gives npos, and substr then keeps the whole text.
        auto base = [](const std::string& t) { return t.substr(0, t.find('+')); };
        auto stage = [](const std::string& t) { return t.find("+stage") != std::string::npos; };
        if (base(theirs) == base(protocol) && stage(theirs) != stage(protocol))
            return tr::make_line(
                tr::text{stage(theirs) ? online_text::APART_STAGE_THEIRS : online_text::APART_STAGE_MINE});
    }
    return literal(refusal);
}

// Starts a match from tick(), either as soon as the session begins or after the ping check has
// passed. It puts back the state that Runner::step(), start_pressed() and match_figures() carry
// from frame to frame, so a new field of that kind needs its reset here too.
void Online::begin_match(const std::string& peer) {
    mode = 3;
    match_start_ms = stats_ms = now_ms;
    stats_base = {};
    const bool relayed = lobby_matched && room_link && room_link->through_relay();
    if (lobby_matched) {
        if (room_link)
            online_log(std::string(room_link->through_relay() ? "connected through a relay" : "connected directly") +
                       ", " + hide_address(room_link->path_label()) + ": " + room_link->path_text());
        // A host whose room persists keeps it and renews its time; in the other cases the room is
        // closed once the match is on.
        if (is_host && room_persists)
            room_alive_ms = now_ms;
        else
            close_room();
    }
    messages.push_back({0, named(online_text::PLAYING_PRESS_START, {{"name", literal(peer)}})});
    local_network_hint = relayed && room_link->direct_on_lan();
    // These two flags let tick() report a change of path. Only a match that began on the relay
    // arms them.
    direct_watch = relayed;
    relay_watch = false;
    live_rounds = {};
    confirmed_rounds = {};
    // next_confirm goes back to 0, so an entry left from the last match could otherwise pass for
    // the same frame of this one. The value marks a slot as unwritten.
    for (auto& e : round_log)
        e.frame = 0xFFFFFFFF;
    next_confirm = 0;
    confirmed_both_joined = false;
    match_winner = -1;
    match_armed = match_draw = false;
    both_joined = false;
    last_in = 0;
    // 3 stands for nobody having left yet, and rematch_ready() refuses while it holds.
    remaining = 3;
    last_joined = 0;
    // ~0 means no departure was noted.
    left_at[0] = left_at[1] = ~0ull;
    for (int p = 0; p < 2; ++p) {
        start_scan[p] = 0;
        start_seen[p] = 0;
        rejoin_scan[p] = ~0ull;
        rejoin_pressed[p] = 0;
    }
    seen_in = 0;
    auto_start_count = 0;
    // step_frame is the one part of the Auto delay state that carries over into the new match.
    const std::int32_t step_frame = auto_delay_state.step_frame;
    auto_delay_state = {};
    auto_delay_state.step_frame = step_frame;
    rounds_seen = rounds_changed_frame = 0;
    random_retries = 0;
    notice = {};
    random_ticket.clear();
    hold_fetch.reset();
    hold_next_ms = decided_ms = make_way_ms = hold_sent_decided_ms = 0;
    watch_count = -1;
    watch_count_next_ms = now_ms + 3000;
    if (is_host && !watch_key.empty())
        publish_watch();
}

// Runs the network side once per frame and never waits: a request still under way is looked at
// again on the next tick. now_ms is set first because the functions called from here read the time
// from it.
void Online::tick(double now) {
    now_ms = now;
    if (room2)
        room2_poll();
    // A watch has no session, so nothing below applies to it.
    if (mode == 4) {
        watch_poll();
        return;
    }
    // While the lobby is asked about a code, the rest of the tick is held back. The answer then
    // decides between watching that match, joining the room and showing an error.
    if (peek_fetch) {
        if (!peek_fetch->done.load())
            return;
        const int status = peek_fetch->status;
        // Status and body are copied out before the fetch is let go. The mode and phase go back to
        // 0 before the watch or the join starts, so each begins from idle.
        const std::string body = peek_fetch->body;
        peek_fetch.reset();
        mode = lobby_phase = 0;
        lobby_matched = false;
        json::value v;
        tr::line why;
        const bool parsed = status == 200 && json::parse(body, v);
        // Watching needs a parsed answer that says "playing" and has "watch" as a true boolean.
        // Any other 200, even one that doesn't parse, goes on to join_code(), as does a 404.
        if (parsed && v.member("state").text() == "playing" && v.member("watch").kind == json::kind_boolean && v.member("watch").boolean) {
            if (!watch_code_start(settings, peek_code, why)) {
                error = why;
                messages.push_back({2, why});
            }
        } else if (status == 200 || status == 404) {
            if (!join_code(settings, peek_code, false, why)) {
                error = why;
                messages.push_back({2, why});
            }
        } else {
            error = lobby_error_line({status, body}, room_code_text(), local.version, local.game);
            error_phase = 4;
            start_kind = 2;
            messages.push_back({2, error});
        }
        return;
    }
    if (lobby_matched && !(room2 && room2->seated))
        room_poll();
    if (!session)
        return;
    push_poll();
    session->poll(now_ms);
    room_line();
    // The event is copied and removed before it is handled, and the session is tested on each
    // round, because a handler may end the session that owns the queue.
    while (session && !session->events.empty()) {
        const vfnet::Session::Event event = session->events.front();
        session->events.pop_front();
        if (event.kind == vfnet::Session::begun) {
            // Only a quick match with a ping limit set is measured first. The event's text is kept
            // in connect_text so begin_match() can be given it later.
            if (lobby_matched && quick_match && settings.max_ping > 0) {
                ping_check = true;
                ping_check_ms = now_ms;
                connect_text = event.text;
                online_log(std::string(room_link && room_link->through_relay() ? "connected through a relay"
                                                                                : "connected directly") +
                           ": the ping measured first (at most " + std::to_string(settings.max_ping) + " ms)");
            } else {
                begin_match(event.text);
            }
        } else if (event.kind == vfnet::Session::ended) {
            if (room2 && room2->seated)
                room2_session_ended(event);
            else
                session_ended(event);
            // After an end the session may be gone, so the rest of the tick is skipped.
            return;
        }
    }
    if (!session)
        return;
    if (ping_check && session->state == 1) {
        const double p = session->ping_ms;
        // The decision falls at 30 samples or after 10 seconds, whichever comes first, so a slow
        // trickle of samples can't hold up the match for good.
        if (session->ping_samples >= 30 || now_ms - ping_check_ms >= 10000) {
            ping_check = false;
            // Adding 0.5 rounds the figure for the text, 80.6 to 81; the limit is tested against
            // the unrounded value.
            const std::string ms = std::to_string(static_cast<int>(p + 0.5));
            const std::string limit = std::to_string(settings.max_ping);
            if (p > settings.max_ping) {
                online_log("the ping to " + their_name() + " " + ms + " ms, over the " + limit +
                           " ms allowed (Online settings): searching again");
                session->leave(1);
                if (!room_code.empty())
                    avoid.push_back({room_code, now_ms});
                search_again(named(online_text::TOO_FAR_FOR_YOU,
                                   {{"name", literal(their_name())}, {"ms", literal(ms)}, {"limit", literal(limit)}}));
                return;
            }
            online_log("the ping to " + their_name() + " " + ms + " ms: within the " + limit + " ms allowed");
            begin_match(connect_text);
        }
    }
    if (mode == 3 && room_link) {
        // Each change is reported at most once per match: going direct arms the watch for a return
        // to the relay, and that return disarms both.
        if (direct_watch && !room_link->through_relay()) {
            local_network_hint = false;
            relay_watch = true;
            direct_watch = false;
            online_log("now directly, " + hide_address(room_link->path_label()) + ": " + room_link->path_text());
        } else if (relay_watch && room_link->through_relay()) {
            relay_watch = false;
            local_network_hint = lobby_matched && room_link->direct_on_lan();
            online_log("back on the relay, " + hide_address(room_link->path_label()) + ": " + room_link->path_text());
        }
    }
    if (session && mode == 3)
        match_figures();
}

// Does two jobs on each tick of a match: every ten seconds it logs what changed since stats_base,
// and it keeps the rollback capacity and the Auto input delay up to date.
void Online::match_figures() {
    vfnet::Session& s = *session;
    // begin_match() sets stats_ms to the current time, so the first line comes ten seconds into
    // the match.
    if (now_ms - stats_ms >= 10000) {
        if (stats_ms > 0) {
            // The session's counters run on from its start; taking off the base leaves the last
            // window's share. If 4 rollbacks reran 10 frames, the line shows 2.5 on average, and
            // with no rollbacks it shows 0.0 instead of dividing by zero.
            const std::uint64_t rollbacks = s.rollbacks - stats_base.rollbacks;
            const std::uint64_t rerun = s.frames_rerun - stats_base.frames_rerun;
            const std::string relay = room_link && room_link->through_relay() ? ", through a relay" : "";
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
            log_direct(line);
            const std::uint64_t steps = s.frames_stepped - stats_base.steps;
            // With no frame stepped in the window there is nothing to average, and the divisions
            // by n are avoided.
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
                              vfnet::Session::lead_estimate(auto_delay_state, s), s.peer_rollback);
                log_direct(line);
            }
        }
        // The worst step is a maximum and can't be had by subtraction, so it starts again with
        // each window.
        s.worst_step_ms = 0;
        // The values are matched to the fields of stats_base by position, so the order here must
        // follow its declaration.
        stats_base = {s.rollbacks, s.frames_rerun, s.stalls, s.sync_waits, s.frames_stepped,
                      s.save_ms,   s.advance_ms,   s.rerun_ms, s.check_ms};
        stats_ms = now_ms;
    }
    // This is renewed even when the delay is set by hand, since the return for that comes after
    // it.
    s.rollback_capacity = static_cast<std::uint8_t>(vfnet::Session::lead_estimate(auto_delay_state, s));
    if (!auto_delay)
        return;
    // Saving and running a frame must average over 7.0 ms to count as slow. The verdict is passed
    // on only until the first Auto result is logged, and after that it stays.
    const bool slow = s.frames_stepped > 0 && (s.save_ms + s.advance_ms) / double(s.frames_stepped) > 7.0;
    if (!auto_delay_logged)
        auto_delay_state.slow = slow;
    // Remembers at which frame the round count last moved. If that was frame 1000, recent holds up
    // to frame 1089, provided at least one change has been counted.
    if (static_cast<std::int32_t>(live_rounds.round_changes) != rounds_seen) {
        rounds_seen = static_cast<std::int32_t>(live_rounds.round_changes);
        rounds_changed_frame = static_cast<std::int32_t>(s.frame);
    }
    const bool recent = rounds_seen >= 1 && std::int64_t(s.frame) - rounds_changed_frame < 90;
    // The return value is the delay wanted, and a negative one leaves the current delay as it is.
    // The reason for the log lines is read from auto_delay_state.
    const int wanted = vfnet::Session::stats_text(auto_delay_state, s, recent, now_ms);
    const int old = s.config.input_delay;
    if (wanted < 0)
        return;
    // The delay put into the session never goes above 15, whatever was wanted.
    const int now_delay = std::min(wanted, 15);
    if (now_delay == old) {
        if (!auto_delay_logged)
            online_log("Auto input delay " + std::to_string(now_delay) + " (" + auto_delay_state.reason + ")");
    } else {
        s.config.input_delay = now_delay;
        online_log(auto_delay_logged ? "input delay " + std::to_string(old) + " to " + std::to_string(now_delay) +
                                           " (" + auto_delay_state.reason + ")"
                                     : "Auto input delay " + std::to_string(now_delay) + " (" +
                                           auto_delay_state.reason + ")");
    }
    // Reached only after a result that wasn't negative. From here on an unchanged delay is no
    // longer logged and a changed one is logged as "from to".
    auto_delay_logged = true;
}
