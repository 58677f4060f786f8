// Watching a match (mode 4): finding the players' match through the lobby,
// loading its start, the frames over the watch WebSocket, the live stream
// or plain requests, the next match, the ends of a watch and its status.
// The decisions are vfnet::watch's; this holds the requests and sockets.
// Nothing here waits on the network.
#include <algorithm>
#include <cstdio>

#include "app/json/json.h"
#include "online/online.h"
#include "online/online_text.h"
#include "online/online_texts.h"

namespace {

using vfnet::watch::Verdict;
using vfnet::watch::Viewer;

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }
tr::line named(online_text::Id id, std::vector<std::pair<std::string, tr::line>> args = {}) {
    return tr::make_line(tr::text{id}, std::move(args));
}

// Sixteen digits and the closing zero fill the 17 bytes. The padding matters because the result is
// compared as text with a match's content mark: 255 becomes 00000000000000ff.
std::string hex16(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

// Puts the state in place for a watch but makes no request and no viewer. watch_poll() sends the
// first request and creates the viewer once there is a match to take up. Whatever was running is
// stopped first, so its clean-up can't touch the new state.
void Online::watch(const std::string& code) {
    if (mode != 0 || session)
        stop();
    watch_code = code;
    // A new id is drawn for each watch and goes along with the seen requests and the live feeds.
    watcher_id = hex16(vfnet::random_session_id());
    vfnet::watch::begin(watching, now_ms);
    viewer.reset();
    watch_pace.reset();
    watch_info = {};
    live_rounds = {};
    snap_state = 0;
    snap_frame = -1;
    snap_off = false;
    snap_fetch.reset();
    snap_get.reset();
    is_host = false;
    lobby_matched = false;
    room_watch = {};
    room_watch.progress_ms = now_ms;
    mode = 4;
    online_log("watching " + watch_code_text());
}

// Lets go of whichever live feed is open and can be called when there is none. The streaming mark
// is cleared with it, so the viewer doesn't go on counting on a feed that is gone.
void Online::release_stream_on_thread() {
    if (watch_socket) {
        release_on_thread(std::move(watch_socket));
        watch_socket.reset();
        if (viewer)
            viewer->streaming = false;
    }
    if (stream) {
        // The reader holds its own reference and ends at its next piece.
        stream->stop = true;
        stream.reset();
        if (viewer)
            viewer->streaming = false;
    }
}

// Dropping the fetches means that an answer still on its way is never read into a later watch.
void Online::stop_watching() {
    release_stream_on_thread();
    viewer.reset();
    seen_fetch.reset();
    frames_fetch.reset();
    snap_fetch.reset();
    snap_get.reset();
    watching = {};
    watch_pace.reset();
}

// Ends the watch, so viewer may be gone on return and watch_poll() returns at once after each
// call. In a room the watch is only put off; elsewhere the error and the code are kept for the
// player.
void Online::watch_failed(const tr::line& line) {
    online_log("watching " + watch_code_text() + ": " + tr::render(line, 0));
    if (room2) {
        // In a room the line goes on; the seat step watches again later.
        stop();
        // stop() may have taken the room away, hence the second test. The next watch may begin 5
        // seconds from now.
        if (room2)
            room2->watch_not_before = now_ms + 5000;
        return;
    }
    attempt += 1;
    // The code is copied before stop(), and the error fields are written after it, so stopping
    // can't wipe them.
    const std::string target = watch_code;
    stop();
    error = line;
    error_phase = 0;
    start_kind = 6;
    watch_target = target;
    messages.push_back({2, line});
}

// Checks that this side can run the match before the viewer is touched: the same game, the same
// ROM, then terms that accept_protocol() takes. viewer must exist. Each false return has set
// error_out, which the caller passes to watch_failed().
bool Online::load_watch_start(const vfnet::watch::StartInfo& record, tr::line& error_out) {
    const vfnet::watch::MatchInfo& in = record.info;
    if (in.game != local.game) {
        error_out = named(online_text::WATCH_OTHER_VERSION, {{"version", literal(normalise_player_name(in.game))}});
        return false;
    }
    if (in.content != hex16(local.rom)) {
        error_out = named(online_text::WATCH_OTHER_ROM);
        return false;
    }
    if (!accept_protocol(in.terms)) {
        error_out = named(online_text::WATCH_OTHER_VERSION, {{"version", literal(normalise_player_name(in.build))}});
        return false;
    }
    watch_info = in;
    if (room2)
        room2->watch_at = now_ms;
    live_rounds = {};
    // Sound stays held while the match is run forward from its start; watch_step() lets it go at
    // the first catch-up.
    adapter.sound_held = true;
    Viewer& v = *viewer;
    v.match_id = record.id;
    v.info = in;
    v.boot = record.boot;
    // Inputs, hashes and the count of frames done are emptied before the game begins from the new
    // start, so nothing from an earlier load is played into it.
    v.inputs.clear();
    v.hashes.clear();
    v.done = 0;
    v.checking = false;
    if (!game->begin(v.boot)) {
        v.state = Viewer::failed;
        v.why = "The match's start couldn't be loaded.";
        error_out = named(online_text::WATCH_START_BAD);
        return false;
    }
    v.started = true;
    v.state = Viewer::start_loaded;
    online_log("watching " + normalise_player_name(in.p1) + " vs " + normalise_player_name(in.p2) + " (" + in.terms +
               ")");
    return true;
}

// Runner::step() hands over to this while watching. The pace decides how many frames to run now,
// perhaps none, and the result says whether there was at least one.
bool Online::watch_step() {
    if (mode != 4 || !viewer)
        return false;
    const vfnet::watch::Pace::Outcome out = watch_pace.step(*viewer, now_ms);
    // This mark latches: on_catch_up reads it to tell the first run forward from a later one.
    if (watch_pace.caught_up)
        watching.caught_up = true;
    if (!out.caught_up_line.empty())
        online_log(out.caught_up_line);
    if (out.first_caught_up) {
        // At the players' edge: the sound held since the start plays, and
        // the front end takes the watch's start (menu, banner, log line).
        adapter.sound_held = false;
        messages.push_back({4, named(online_text::WATCHING_P1_VS_P2,
                                     {{"p1", literal(normalise_player_name(watch_info.p1))},
                                      {"p2", literal(normalise_player_name(watch_info.p2))}})});
    }
    return out.passes > 0;
}

// Carries a watch forward by one tick. The steps run in a fixed order: the lobby's answer, the
// next match, the room, the verdict on the viewer, and only then the feeds and requests, so
// nothing is asked for on behalf of a match that has just been given up. viewer is null until a
// match is taken up.
void Online::watch_poll() {
    const double now = now_ms;
    vfnet::watch::Watching& w = watching;
    const std::string code_text = watch_code_text();
    // 1, 2: the seen answer and the next seen request.
    if (seen_fetch && seen_fetch->done.load()) {
        const int status = seen_fetch->status;
        const std::string body = seen_fetch->body;
        seen_fetch.reset();
        bool release = false;
        // The answer may also ask for the feed to be dropped. That is done before the verdict is
        // looked at, since most verdicts here leave the function.
        const Verdict verdict = vfnet::watch::take_seen_answer(w, viewer.get(), status, body, now, release);
        if (release)
            release_stream_on_thread();
        switch (verdict) {
        case Verdict::lobby_gone:
            return watch_failed(named(online_text::WATCH_LOBBY_GONE));
        case Verdict::off:
            return watch_failed(named(online_text::WATCH_OFF));
        case Verdict::full:
            return watch_failed(named(online_text::WATCH_FULL));
        case Verdict::busy:
            return watch_failed(named(online_text::WATCH_BUSY));
        case Verdict::nothing:
            return watch_failed(named(online_text::WATCH_NOTHING, {{"code", literal(code_text)}}));
        default:
            break;
        }
    }
    if (!seen_fetch && now >= w.seen_next_ms) {
        // The next time is set when a request goes out, and a new one waits until the last was
        // taken, so two are never under way.
        w.seen_next_ms = vfnet::watch::next_seen_at(w, viewer.get(), now);
        seen_fetch = fetch("POST", lobby_url("/v1/watch/seen?w=" + watch_code + "&s=" + watcher_id), "", 5000, 4096);
    }
    // 3, 4: the frames' growth and the players' next match.
    vfnet::watch::note_growth(w, viewer.get(), now);
    if (vfnet::watch::take_up_next(w, viewer.get(), now)) {
        // There is no viewer before the first match, so this line is logged only when one match
        // follows another.
        if (viewer)
            online_log("watching " + code_text + ": their next match" +
                       (viewer->state != Viewer::over && !w.lobby_has_no_more ? " (no more frames of the last)" : ""));
        // All that was pending belongs to the old match. Its feed, fetches and snapshot state go
        // before frames can reach the new viewer.
        release_stream_on_thread();
        viewer = std::make_unique<Viewer>();
        viewer->game = game;
        // Until the first catch-up the sound is held whatever on says. Afterwards it is held only
        // while the viewer is catching up again.
        viewer->on_catch_up = [this](bool on) { adapter.sound_held = on || !watching.caught_up; };
        frames_fetch.reset();
        snap_fetch.reset();
        snap_get.reset();
        snap_state = 0;
        snap_frame = -1;
        vfnet::watch::took_up(w, now);
        watch_pace.reset();
    }
    // 5: a room's table: let a stalled or finished match go, and give up
    // when no frame is caught up for 30 s while the table plays.
    if (room2) {
        const vfnet::watch::RoomStep rs =
            vfnet::watch::room_step(w, room_watch, viewer.get(), room2->phase, now, code_text);
        // Letting go drops this match but stays in watch mode, ready to take up another. Giving
        // up, below, stops the watch altogether.
        if (rs.let_go) {
            online_log(rs.line);
            release_stream_on_thread();
            viewer.reset();
            frames_fetch.reset();
            snap_fetch.reset();
            snap_get.reset();
            watch_pace.reset();
            adapter.sound_held = true;
        }
        if (rs.give_up) {
            online_log(rs.line);
            room2->line_moved = false;
            stop();
            messages.push_back({7, named(online_text::ROOM2_WATCH_FAILED)});
            return;
        }
        // In a room it is normal to have no match for a while. Outside one, the null viewer goes
        // on to judge(), which can then report that none started.
        if (!viewer)
            return;
    }
    // 6, 7: the ends of a watch by the viewer's state.
    const Verdict verdict = vfnet::watch::judge(w, viewer.get(), now);
    switch (verdict) {
    case Verdict::none_started:
        return watch_failed(named(online_text::WATCH_NONE_STARTED, {{"code", literal(code_text)}}));
    case Verdict::restart:
        // If the failed run began from a snapshot, snapshots are turned off for the rest of this
        // watch, so the next try really starts from the beginning.
        if (viewer->snapshot_frame != 0)
            snap_off = true;
        online_log("watching: " + viewer->why + " From the start again");
        release_stream_on_thread();
        viewer.reset();
        return;
    case Verdict::out_of_step:
        return watch_failed(named(online_text::WATCH_OUT_OF_STEP));
    case Verdict::failed:
        return watch_failed(literal(viewer->why));
    // The names, countries and score are read out before stop(), which may drop the viewer, and
    // last_match is set after it.
    case Verdict::match_over: {
        LastMatch m;
        m.valid = true;
        m.line = named(online_text::WATCH_MATCH_OVER);
        m.watched = true;
        m.watched_names[0] = normalise_player_name(watch_info.p1);
        m.watched_names[1] = normalise_player_name(watch_info.p2);
        m.countries[0] = country_code(watch_info.c1);
        m.countries[1] = country_code(watch_info.c2);
        m.wins[0] = viewer->score[0];
        m.wins[1] = viewer->score[1];
        // Whole seconds, cut off and not rounded: 95400 ms gives 95.
        m.seconds = static_cast<std::int32_t>((now - w.watch_start_ms) / 1000);
        m.watched_code = watch_code;
        // In a room the finished match leaves no result screen data; the watch may start again one
        // second later.
        if (room2) {
            online_log("watching " + code_text + ": " + tr::render(m.line, 0) + " (still in the room's line)");
            stop();
            if (room2)
                room2->watch_not_before = now + 1000;
            return;
        }
        online_log("watching " + code_text + ": " + tr::render(m.line, 0));
        attempt += 1;
        stop(false, 0);
        last_match = std::move(m);
        messages.push_back({1, named(online_text::WATCH_MATCH_OVER)});
        return;
    }
    default:
        break;
    }
    if (!viewer)
        return;
    // This reference is good only while viewer stays in place, so the branches below that end the
    // watch return without using it again.
    Viewer& v = *viewer;
    const std::string match = hex16(w.watch_match);
    // Frames from the socket, the stream and plain requests all come through here. A record that
    // can't be read changes nothing and gives false.
    auto take_record = [&](const unsigned char* data, std::size_t n) {
        vfnet::watch::FrameBatch b;
        if (!vfnet::watch::read_frames(data, n, b))
            return false;
        vfnet::watch::take_frames(v, b, now);
        // The cap comes before the conversion: a count of 4000000000 would turn negative in 32
        // signed bits.
        w.watchers = static_cast<std::int32_t>(std::min<std::uint32_t>(b.watchers, 10000000));
        return true;
    };
    // 8: the snapshot shortcut.
    snapshot_poll();
    // In these two states neither a feed nor a frames request is started, but the request for the
    // match's start is still allowed below.
    const bool snap_busy = snap_state == 1 || snap_state == 2;
    // 9: the live feed, not while a snapshot is asked for or downloading.
    if (!snap_busy && !watch_socket && !stream && vfnet::watch::may_open_feed(w, v, now)) {
        // The feed is asked to begin at the first frame not yet held, so a feed opened after a
        // break carries on from there.
        const std::string q = "?w=" + watch_code + "&m=" + match + "&from=" + std::to_string(v.known()) + "&s=" + watcher_id;
        // The WebSocket is the first choice, and the live stream is used once ws_off is set. Only
        // one of them is open at a time.
        if (!w.ws_off) {
            watch_socket = std::make_shared<vfnet::http::Socket>();
            watch_socket->start(lobby_url("/v1/watch/ws" + q));
            watch_ws_data_ms = now;
        } else {
            stream = std::make_shared<vfnet::watch::LiveStream>();
            const std::string url = lobby_url("/v1/watch/live" + q);
            // The thread's copy of the pointer keeps the stream alive after it is released here.
            // If no thread can be started, marking the stream ended lets the block below clean up
            // as for any other end.
            if (!start_counted_thread([s = stream, url] { vfnet::watch::run_live_stream(s, url); })) {
                stream->ended = true;
            }
            v.streaming = true;
        }
    }
    if (stream) {
        // An empty piece holds no frames but still shows that the lobby is there, so it counts as
        // contact.
        std::vector<vfnet::Bytes> chunks;
        stream->take(chunks);
        for (const vfnet::Bytes& c : chunks)
            if (!c.empty())
                take_record(c.data(), c.size());
        if (!chunks.empty())
            w.lobby_contact_ms = now;
        if (stream->ended.load()) {
            const int status = stream->status.load();
            vfnet::watch::stream_ended(w, status, now);
            online_log("watching: the stream ended (" + std::to_string(status) + "): asking for the frames meanwhile");
            release_stream_on_thread();
        }
    }
    if (watch_socket) {
        vfnet::http::Message m;
        bool any = false;
        // Binary messages are frames and the others are notices. A notice for which
        // take_socket_text() gives true ends the watch.
        while (watch_socket && watch_socket->take(m)) {
            any = true;
            if (m.binary) {
                // Only a record that could be read renews the time, so an open socket sending
                // nothing usable stops counting as streaming after 45 seconds.
                if (take_record(reinterpret_cast<const unsigned char*>(m.text.data()), m.text.size()))
                    watch_ws_data_ms = now;
            } else if (vfnet::watch::take_socket_text(w, m.text)) {
                return watch_failed(named(online_text::WATCH_OFF));
            }
        }
        if (any)
            w.lobby_contact_ms = now;
        const int st = watch_socket->state();
        if (st == vfnet::http::Socket::open) {
            v.streaming = now - watch_ws_data_ms < 45000;
            // Each poll with the socket open moves the next seen request to at least 15 seconds
            // ahead, so none goes out while it stays open. A later time already set is kept.
            w.seen_next_ms = std::max(w.seen_next_ms, now + 15000);
        } else if (st == vfnet::http::Socket::ended) {
            // The status and the end's text are read before the socket is handed away.
            const int status = watch_socket->http_status();
            const std::string reason =
                status == 429 ? "wasn't taken (busy)" : "ended (" + watch_socket->end_text() + ")";
            online_log("watching: the WebSocket " + reason + ": asking over HTTPS meanwhile");
            vfnet::watch::socket_ended(w, status, now);
            release_on_thread(std::move(watch_socket));
            watch_socket.reset();
            v.streaming = false;
        }
    }
    // 10: the start and frames requests.
    if (!frames_fetch && !w.lobby_has_no_more) {
        const std::string kind = vfnet::watch::next_request(v, now);
        if (kind == "start" || (kind == "frames" && !snap_busy)) {
            // What was known at the time of asking is noted before the request leaves, so the
            // answer can be measured against it.
            v.asked_ms = now;
            v.asking = true;
            v.known_at_ask = v.known();
            v.record_seen = false;
            // The kind is kept because the answer is read later, on another tick, and frames and
            // starts are read differently.
            frames_kind = kind;
            frames_fetch = kind == "start"
                               ? fetch("GET", lobby_url("/v1/watch/start?w=" + watch_code + "&m=" + match), "", 10000,
                                       4202496)
                               : fetch("GET",
                                       lobby_url("/v1/watch/frames?w=" + watch_code + "&m=" + match +
                                                 "&from=" + std::to_string(v.known())),
                                       "", 3000, 65536);
        }
    }
    if (frames_fetch && frames_fetch->done.load()) {
        // Moving the fetch out leaves the slot empty for the next request, while f keeps the body
        // alive as it is read.
        const std::shared_ptr<Fetch> f = std::move(frames_fetch);
        frames_fetch.reset();
        // Any status but 0 counts as contact, even an error, since the lobby did answer.
        if (f->status != 0)
            w.lobby_contact_ms = now;
        json::value j;
        // A 404 alone isn't enough: its body must say "no_match". The flag then ends further
        // requests for this match and keeps the line from being logged twice.
        if (f->status == 404 && json::parse(f->body, j) && j.member("error").text() == "no_match" &&
            !w.lobby_has_no_more) {
            w.lobby_has_no_more = true;
            online_log("watching " + code_text + ": the lobby has no more of this match");
        }
        if (f->status == 200) {
            const auto* data = reinterpret_cast<const unsigned char*>(f->body.data());
            vfnet::watch::StartInfo start;
            if (frames_kind == "frames") {
                take_record(data, f->body.size());
            } else if (vfnet::watch::read_start(data, f->body.size(), start)) {
                tr::line why;
                // The return skips frames_answered(), as the viewer may be gone after
                // watch_failed().
                if (!load_watch_start(start, why))
                    return watch_failed(why);
            }
        }
        // Called whatever the status was, so a failed request is also closed off and the next one
        // can be timed.
        vfnet::watch::frames_answered(v, now);
    }
    // 11: the status line.
    const std::string line = vfnet::watch::status_line(w, v, now);
    if (!line.empty())
        online_log(line);
}

tr::line Online::watch_status_line() const {
    if (mode != 4)
        return {};
    // status_of() fills this in, and only the catching-up line uses it.
    int pct = 0;
    using S = vfnet::watch::Status;
    switch (vfnet::watch::status_of(watching, viewer.get(), now_ms, pct)) {
    case S::looking:
        return named(online_text::WATCH_LOOKING, {{"code", literal(watch_code_text())}});
    case S::getting:
        return named(online_text::WATCH_GETTING);
    case S::starting:
        return named(online_text::WATCH_STARTING);
    case S::catching_up:
        return named(online_text::WATCH_CATCHING_UP, {{"pct", literal(std::to_string(pct))}});
    case S::buffering:
        return named(online_text::WATCH_BUFFERING);
    case S::between:
        return named(online_text::WATCH_BETWEEN);
    case S::on:
        return named(online_text::WATCH_ON);
    default:
        return {};
    }
}

// Shown in the player's language, while the log lines above use the fixed language 0.
std::string Online::watch_status() const { return tr::render(watch_status_line(), tr::current_language()); }

// The viewer test comes first because between_matches() is given *viewer. A match counts as live
// only once the lobby has reported frames for it and the watch isn't between two matches.
bool Online::watch_live() const {
    return viewer && viewer->state == Viewer::catching_up && viewer->lobby_frames != 0 &&
           !vfnet::watch::between_matches(watching, *viewer, now_ms);
}
