// Snapshots for late watchers, both sides. The players' side sends a made
// snapshot to the lobby in parts from push_poll; a late watcher asks the
// lobby for one, downloads it, checks it and loads it from watch_poll, and
// otherwise runs the match from its start. The rules are vfnet::watch's;
// this holds the requests. Nothing here waits on the network.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "app/json/json.h"
#include "net/watch/snap_send.h"
#include "online/online.h"
#include "online/online_text.h"

namespace {

// Always 16 digits with leading zeros, plus the closing null: 17 bytes.
std::string hex16(std::uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

}  // namespace

// Answers are taken before new parts go out, so a slot freed in the first loop can be filled again
// by the second in the same poll. A slot carries one request at a time, and its request pointer
// says whether it is busy.
void Online::snapshot_parts_poll() {
    const double now = now_ms;
    vfnet::watch::Snapper& s = watch_snapper;
    const vfnet::watch::Publication& p = watch_publish;
    // 3. The part answers.
    for (SnapPost& slot : snapshot_slots) {
        if (!slot.request || !slot.request->done.load())
            continue;
        // The part is rebuilt from what the slot kept at sending, because the snapper may have
        // moved on to another snapshot since.
        const vfnet::watch::PartSent part{slot.index, slot.count, slot.frame, slot.id, slot.bytes.size(), slot.sent_ms};
        const int status = slot.request->status;
        if (vfnet::watch::take_part_answer(s, part, status, now))
            online_log(vfnet::watch::refusal_line(status));
        slot.request.reset();
    }
    // 4. The parts out.
    for (SnapPost& slot : snapshot_slots) {
        if (slot.request || !p.on || p.gave_up || watch_code.empty() || s.state != 2)
            continue;
        vfnet::watch::PartSent part;
        if (!vfnet::watch::next_part(s, now, part))
            continue;
        slot.index = part.index;
        slot.count = part.count;
        slot.frame = part.frame;
        slot.id = part.id;
        // Parts are equal steps into the data, with part.length allowing a shorter one. The cast
        // comes before the multiplication so that it is done in size_t.
        const std::size_t from = std::size_t(part.index) * s.part_size;
        slot.bytes.assign(s.data.begin() + std::ptrdiff_t(from), s.data.begin() + std::ptrdiff_t(from + part.length));
        slot.sent_ms = now;
        // The address carries the watch key: it is never logged.
        post_snap_part(slot, lobby_url("/v1/watch/snap?w=" + watch_code + "&k=" + watch_key + "&m=" + hex16(part.id) +
                                       "&f=" + std::to_string(part.frame) + "&i=" + std::to_string(part.index) +
                                       "&n=" + std::to_string(part.count)));
    }
    // 5, 6. The let-go and sent lines.
    const std::string let_go = vfnet::watch::let_go_line(s, logged_let_go, logged_let_go_pace);
    if (!let_go.empty())
        online_log(let_go);
    const std::string sent = vfnet::watch::sent_line(s, logged_sent);
    if (!sent.empty())
        online_log(sent);
}

// Moves to state 2, downloading. The caller's path must already hold a query, since the frame is
// added with "&".
void Online::get_snapshot(const std::string& path, std::int64_t frame) {
    snap_state = 2;
    snap_get = std::make_shared<SnapGet>();
    start_snap_get(snap_get, lobby_url(path + "&f=" + std::to_string(frame)), 0,
                   std::numeric_limits<std::uint64_t>::max());
}

// snap_state runs from 0 (not asked) to 1 (asked), then perhaps 4 (the lobby's snapshot is
// pending, ask again) or 2 (downloading), and ends at 3 (settled). It does nothing unless the
// viewer is between start_loaded and buffering.
void Online::snapshot_poll() {
    if (snap_state == 3 || !viewer || viewer->state < vfnet::watch::Viewer::start_loaded ||
        viewer->state > vfnet::watch::Viewer::buffering)
        return;
    const double now = now_ms;
    vfnet::watch::Viewer& v = *viewer;
    const std::string path = "/v1/watch/snap?w=" + watch_code + "&m=" + hex16(watching.watch_match);
    const std::string from_start = ": the match from its start";
    auto settle = [&](const std::string& why) {
        snap_state = 3;
        online_log("watching: " + why + from_start);
    };
    if (snap_state == 0) {
        if (snap_off || !watch_info.snap) {
            snap_state = 3;
            return;
        }
        snap_state = 1;
        snap_asked_ms = now;
        snap_fetch = fetch("GET", lobby_url(path), "", 5000, 4096);
    }
    if (snap_state == 4 && !snap_fetch && now >= snap_next_ms)
        snap_fetch = fetch("GET", lobby_url(path), "", 5000, 4096);
    if ((snap_state == 1 || snap_state == 4) && snap_fetch && snap_fetch->done.load()) {
        // The request is moved out first, so that snap_fetch is empty and state 4 can ask again.
        const std::shared_ptr<Fetch> f = std::move(snap_fetch);
        snap_fetch.reset();
        json::value j;
        if (f->status != 200 || !json::parse(f->body, j) || j.kind != json::kind_object) {
            settle("no snapshot (the lobby has none)");
        } else {
            const json::value& fv = j.member("frame");
            std::int64_t frame = -1;
            // A missing, non-numeric or infinite frame stays -1. Others are clamped before the
            // cast, since converting a double that doesn't fit the integer is undefined.
            if (fv.kind == json::kind_number && std::isfinite(fv.number))
                frame = static_cast<std::int64_t>(std::clamp(fv.number, -1.0, 1e9));
            const json::value& pv = j.member("pending");
            const bool pending = pv.kind == json::kind_boolean && pv.boolean;
            const std::int64_t done = v.done;
            if (!pending) {
                // A snapshot is worth fetching only when it is more than 600 frames ahead: with
                // 1000 frames done, 1600 is refused and 1601 is fetched.
                if (frame >= 0 && frame > done + 600)
                    get_snapshot(path, frame);
                else
                    settle("no snapshot needed");
            } else if (!watching.caught_up && now - snap_asked_ms < 90000) {
                // While the snapshot is pending, the lobby is asked again a second after each
                // answer, for up to 90 seconds from the first request or until the watcher has
                // caught up. The frame is remembered for when that time runs out.
                snap_frame = static_cast<std::int32_t>(frame);
                snap_state = 4;
                snap_next_ms = now + 1000;
            } else if (snap_frame >= 0 && snap_frame > done + 600) {
                // Waiting is over, but an earlier answer named a frame still far enough ahead, so
                // that one is fetched.
                get_snapshot(path, snap_frame);
            } else {
                settle("caught up from the start before the snapshot came");
            }
        }
    }
    if (snap_state == 2 && snap_get && snap_get->done.load()) {
        const std::shared_ptr<SnapGet> g = std::move(snap_get);
        snap_get.reset();
        // Set before the result is looked at, so a failed, late or refused download also ends the
        // asking.
        snap_state = 3;
        if (!g->ok) {
            online_log("watching: the snapshot couldn't be had (" + std::to_string(g->status) + ")" + from_start);
        } else if (watching.caught_up) {
            online_log("watching: caught up from the start before the snapshot came");
        } else {
            // Taken before the load, so the log can tell where the viewer stood without the
            // snapshot.
            const std::uint32_t d = v.done;
            if (!vfnet::watch::take_snapshot(v, g->snapshot)) {
                // Out of step means the load itself went wrong, so the line doesn't promise the
                // match from its start. Other refusals leave the viewer running from there.
                const bool loaded_wrong = v.state == vfnet::watch::Viewer::out_of_step;
                // A snapshot that loaded wrongly is not tried again in this watch.
                if (loaded_wrong)
                    snap_off = true;
                online_log("watching: the host's snapshot wasn't taken (" + v.why + ")" + (loaded_wrong ? "" : from_start));
            } else {
                char b[260];
                std::snprintf(b, sizeof b,
                              "watching: from the host's snapshot at frame %u (%.2f MB, %.1f s after asking): the match "
                              "from there, not from its start (this one was at frame %u)",
                              g->snapshot.frame, double(g->bytes) / 1000000.0, (now - snap_asked_ms) / 1000.0, d);
                std::string line = b;
                // Cuts the line to 219 characters, whatever the numbers in it come to.
                if (line.size() > 219)
                    line.resize(219);
                online_log(line);
                release_stream_on_thread();
                watching.stream_retry_ms = 0;
            }
        }
    }
}
