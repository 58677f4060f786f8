/*
 * Decides from the lobby's answers and the viewer's progress what a watch does next.
 * take_seen_answer and take_socket_text write what the lobby said into Watching, take_up_next and
 * took_up move watch_match on to lobby_match, and judge turns the viewer's state into a verdict.
 * Quiet time is measured from frames_grew_ms, so note_growth has to run before the functions that
 * read it. Times are milliseconds on one clock, handed in as now.
 */
#include "net/watch/watching.h"

#include <algorithm>
#include <cstdio>

#include "app/json/json.h"

namespace vfnet::watch {

void begin(Watching& w, double now) {
    const bool ws_off = w.ws_off;
    w = Watching{};
    w.ws_off = ws_off;
    // Both clocks start at now; counted from 0, the 20 s and 120 s limits could have passed
    // already.
    w.lobby_contact_ms = w.watch_start_ms = now;
}

namespace {

// The member of that key when it is of that kind, else null.
const json::value* member(const json::value& m, std::string_view key, int32_t kind) {
    const json::value& v = m.member(key);
    return v.kind == kind ? &v : nullptr;
}

std::string error_of(const json::value& m) { return m.member("error").text(); }

// Exactly 16 hexadecimal digits.
bool hex16(const std::string& text, uint64_t& out) {
    if (text.size() != 16)
        return false;
    uint64_t v = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0)
            return false;
        v = v << 4 | uint64_t(d);
    }
    // Written only once all the digits have passed, so a malformed match leaves lobby_match as it
    // was.
    out = v;
    return true;
}

Verdict over_check(Watching& w, double now) {
    // 0 stands for a clock not yet started; begin and took_up set it back to that.
    if (w.over_since_ms == 0)
        w.over_since_ms = now;
    return now - w.over_since_ms > 45000 ? Verdict::match_over : Verdict::none;
}

}  // namespace

Verdict take_seen_answer(Watching& w, Viewer* viewer, int status, std::string_view body, double now,
                         bool& release_stream) {
    release_stream = false;
    // Only status 0 counts as silence. Any other status, a refusal too, renews lobby_contact_ms
    // below.
    if (status == 0)
        return now - w.lobby_contact_ms > 20000 ? Verdict::lobby_gone : Verdict::none;
    w.lobby_contact_ms = now;
    json::value m;
    const bool object = json::parse(body, m) && m.kind == json::kind_object;
    const std::string error = object ? error_of(m) : std::string();
    if ((status == 503 && error == "off") || (status == 404 && error == "bad"))
        return Verdict::off;
    if (status == 429 && error == "full")
        return Verdict::full;
    if (status == 429 && error == "busy")
        return Verdict::busy;
    // The 404 with "bad" has returned above. Any other gives a verdict only while no match is
    // being watched.
    if (status == 404)
        return w.watch_match == 0 ? Verdict::nothing : Verdict::none;
    if (status != 200 || !object)
        return Verdict::none;
    const json::value* live = member(m, "live", json::kind_boolean);
    // A missing live counts as true, so the stream is released only on an explicit false.
    w.live = live ? live->boolean : true;
    if (const json::value* poll = member(m, "poll_ms", json::kind_number); poll && viewer)
        viewer->poll_ms = std::clamp(poll->number, 500.0, 10000.0);
    release_stream = !w.live;
    const json::value* watchers = member(m, "watchers", json::kind_number);
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined.
    w.watchers = watchers ? int32_t(std::clamp(watchers->number, 0.0, 1e7)) : 0;
    const json::value* random = member(m, "random", json::kind_boolean);
    w.random_match = random && random->boolean;
    if (const json::value* match = member(m, "match", json::kind_string))
        hex16(match->str, w.lobby_match);
    return Verdict::none;
}

// Unlike in the seen answer, a missing "random" or "watchers" keeps its old value here, so a
// message may carry just one of the members.
bool take_socket_text(Watching& w, std::string_view text) {
    json::value m;
    if (!json::parse(text, m) || m.kind != json::kind_object)
        return false;
    if (error_of(m) == "off")
        return true;
    if (const json::value* watchers = member(m, "watchers", json::kind_number))
        w.watchers = int32_t(std::clamp(watchers->number, 0.0, 1e7));
    if (const json::value* random = member(m, "random", json::kind_boolean))
        w.random_match = random->boolean;
    if (const json::value* match = member(m, "match", json::kind_string))
        hex16(match->str, w.lobby_match);
    return false;
}

// With buffer_ms at 1500 this turns true once the known frames have stood still for more than 2500
// ms.
bool between_matches(const Watching& w, const Viewer& v, double now) {
    return w.lobby_has_no_more && now - w.frames_grew_ms > v.buffer_ms + 1000;
}

double next_seen_at(const Watching& w, const Viewer* viewer, double now) {
    // While a next match may appear at any moment the lobby is asked after 2 s, during a running
    // one after 15 s.
    const bool often = !viewer || viewer->state == Viewer::over || between_matches(w, *viewer, now);
    return now + (often ? 2000 : 15000);
}

void note_growth(Watching& w, const Viewer* viewer, double now) {
    // Any difference counts, also the smaller count of a new viewer.
    if (viewer && viewer->known() != w.known_frames_seen) {
        w.known_frames_seen = viewer->known();
        w.frames_grew_ms = now;
    }
}

bool take_up_next(const Watching& w, const Viewer* viewer, double now) {
    if (w.lobby_match == 0 || w.lobby_match == w.watch_match)
        return false;
    if (!viewer || viewer->state == Viewer::over)
        return true;
    // A viewer that isn't over has to go quiet first. At buffer_ms 1500 that takes 2500 ms when
    // the lobby has no more and 3000 ms otherwise; at 8000 it takes 9000 ms either way.
    const double d = now - w.frames_grew_ms;
    return d > viewer->buffer_ms + 1000 && (w.lobby_has_no_more || d > 3000);
}

void took_up(Watching& w, double now) {
    w.watch_match = w.lobby_match;
    w.caught_up = false;
    w.lobby_has_no_more = false;
    w.known_frames_seen = 0;
    // Restarting frames_grew_ms keeps the new match from counting as quiet before its first
    // frames. out_of_step_count is left alone, so it runs over the whole watch.
    w.match_found_ms = w.frames_grew_ms = now;
    w.over_since_ms = 0;
}

Verdict judge(Watching& w, const Viewer* viewer, double now) {
    if (!viewer)
        return now - w.watch_start_ms > 120000 ? Verdict::none_started : Verdict::none;
    const Viewer& v = *viewer;
    switch (v.state) {
        case Viewer::fresh:
        case Viewer::start_loaded:
            if (!w.lobby_has_no_more)
                return now - w.match_found_ms > 120000 ? Verdict::none_started : Verdict::none;
            return between_matches(w, v, now) ? over_check(w, now) : Verdict::none;
        case Viewer::catching_up:
        case Viewer::playing:
        case Viewer::buffering:
            // The 45 s start only after the quiet time. At buffer_ms 1500, a match whose frames
            // stop at 0 is judged over a little after 47.5 s.
            return w.lobby_has_no_more && between_matches(w, v, now) ? over_check(w, now) : Verdict::none;
        case Viewer::over: return over_check(w, now);
        case Viewer::out_of_step:
            // The count rises on each call, so the viewer has to be replaced after a restart, or
            // the next call returns out_of_step. Clearing watch_match lets take_up_next pick the
            // same match again.
            if (w.out_of_step_count++ == 0) {
                w.watch_match = 0;
                return Verdict::restart;
            }
            return Verdict::out_of_step;
        default: return Verdict::failed;
    }
}

// A refusal leaves stream_retry_ms alone, so the stream need not wait. A socket that was open
// holds back both feeds, since may_open_feed reads the one time for either.
void socket_ended(Watching& w, int upgrade_status, double now) {
    if (upgrade_status == 101)
        w.stream_retry_ms = now + 3000;
    else
        w.ws_off = true;
}

void stream_ended(Watching& w, int status, double now) { w.stream_retry_ms = now + (status == 429 ? 60000 : 3000); }

bool may_open_feed(const Watching& w, const Viewer& v, double now) {
    // take_frames moves the viewer out of start_loaded with the first batch of its match, and no
    // feed opens before that.
    return w.live && now >= w.stream_retry_ms && v.state != Viewer::fresh && v.state != Viewer::start_loaded &&
           v.state != Viewer::over && !w.lobby_has_no_more;
}

std::string status_line(Watching& w, const Viewer& v, double now) {
    // stats_ms begins far in the past, so the first line is due as soon as caught_up is set.
    if (!w.caught_up || now - w.stats_ms < 10000)
        return {};
    w.stats_ms = now;
    char line[512];
    std::snprintf(line, sizeof line,
                  "watching: frame %u of the lobby's %u, %.1f s behind, %u of the players' hashes matched, %d "
                  "watching, %llu frames run unseen",
                  v.done, v.lobby_frames, seconds_behind(v), v.hashes_matched, w.watchers,
                  static_cast<unsigned long long>(v.frames_unseen));
    std::string out = line;
    if (out.size() > 199)
        out.resize(199);
    return out;
}

RoomStep room_step(Watching& w, RoomWatch& r, const Viewer* viewer, const std::string& room_state, double now,
                   const std::string& code_text) {
    RoomStep out;
    const bool playing = room_state == "PLAYING";
    if (viewer) {
        if (viewer->done != r.progress_frames) {
            r.progress_frames = viewer->done;
            r.progress_ms = now;
        }
        // A stall is judged only after catching up; until then the 30 s rule below applies.
        const bool stalled = w.caught_up && now - r.progress_ms > 6000;
        const bool over = viewer->state == Viewer::over;
        const bool between = between_matches(w, *viewer, now);
        if (stalled || (room_state == "CONNECTING" && (over || between))) {
            out.let_go = true;
            out.line = "watching " + code_text +
                       (stalled ? ": no frame for 6 s: let go" : ": the next pair connecting: the last match let go");
            // 0 differs from any match the lobby names, so take_up_next can start the same one
            // again. With lobby_match it waits until the lobby names another.
            w.watch_match = stalled && playing && !over && !between ? 0 : w.lobby_match;
            w.caught_up = false;
            viewer = nullptr;
        }
    }
    const uint32_t done = viewer ? viewer->done : 0;
    // The 30 s run only while the room plays, the watch isn't caught up and done stands still.
    // Letting go at frame 900 drops done to 0, which differs from a stored 900 and so restarts
    // them.
    if (!playing || done != r.room_frames || r.room_frames_ms == 0 || w.caught_up) {
        r.room_frames = done;
        r.room_frames_ms = now;
    } else if (now - r.room_frames_ms > 30000) {
        out.give_up = true;
        out.line = "watching " + code_text + ": no frame caught up in 30 s (" +
                   (viewer ? "at frame " + std::to_string(viewer->done) + " of the lobby's " +
                                 std::to_string(viewer->lobby_frames)
                           : std::string("no match had")) +
                   "): let go";
    }
    return out;
}

Status status_of(const Watching& w, const Viewer* viewer, double now, int& pct) {
    pct = 0;
    if (!viewer)
        return w.watch_match == 0 ? Status::looking : Status::getting;
    const Viewer& v = *viewer;
    // Tested before the switch, so a match gone quiet shows as between even if the viewer's state
    // is still playing or buffering.
    if (v.state == Viewer::over || between_matches(w, v, now))
        return Status::between;
    switch (v.state) {
        case Viewer::fresh:
        case Viewer::start_loaded: return Status::starting;
        case Viewer::catching_up:
            if (v.lobby_frames == 0)
                return Status::starting;
            // 450 of 600 frames give 75. The product is 64-bit because done * 100 outgrows 32 bits
            // at about 43 million frames.
            pct = int(std::min<uint64_t>(100, uint64_t(v.done) * 100 / v.lobby_frames));
            return Status::catching_up;
        case Viewer::buffering: return Status::buffering;
        // out_of_step and failed land here along with playing; judge is what reports those two.
        default: return Status::on;
    }
}

}  // namespace vfnet::watch
