/*
 * Runs the watcher's own copy of a match, with all progress held in the one Viewer passed to each
 * call. take_frames appends new input pairs and stores the players' hashes; play_input runs one
 * pair at a time through the game, and check_state_hash compares states on the way.
 * frames_answered and next_request pace the requests from the same counters. They rely on asking,
 * asked_ms and known_at_ask having been set when the request went out.
 */
#include "net/watch/viewer.h"

#include <algorithm>

namespace vfnet::watch {

void take_frames(Viewer& v, const FrameBatch& r, double now) {
    if (!v.started)
        return;
    // A batch of another match ends this viewer; one with id 0 is ignored and changes nothing.
    if (r.id != v.match_id) {
        if (r.id != 0) {
            v.state = Viewer::over;
            v.why = "next";
        }
        return;
    }
    v.record_seen = true;
    v.lobby_frames = std::max(v.lobby_frames, r.lobby_frames);
    v.ended = r.state;
    v.score = r.score;
    v.flags = r.flags;

    const uint64_t k = v.known(), f = r.first, n = r.words.size() / 2;
    bool appended = false;
    // Only a batch that covers frame k adds inputs, so the list has no gaps or repeats. With 100
    // frames known, a batch of 30 from frame 90 skips its first 10 pairs and adds 20; one from
    // frame 101 adds none.
    if (f <= k && k < f + n) {
        v.inputs.insert(v.inputs.end(), r.words.begin() + std::ptrdiff_t(2 * (k - f)),
                        r.words.begin() + std::ptrdiff_t(2 * n));
        appended = true;
    }
    // Only a batch reaching the lobby's newest frame is timed, as older frames would look like
    // late arrivals. A negative now skips the timing.
    if (appended && now >= 0 && f + n >= r.lobby_frames) {
        v.arrivals.push_back({now, now - double(f + n) * v.frame_ms});
        while (!v.arrivals.empty() && v.arrivals.front().time < now - 10000)
            v.arrivals.pop_front();
        v.edge_ms = now;
    }
    // A hash is of the state before its frame runs, so the one for f + n, the state after this
    // batch's last input, is kept too.
    for (const HashEntry& h : r.hashes)
        if (h.frame >= v.done && h.frame <= f + n)
            v.hashes[h.frame] = h.hash;
    // Drops the hashes the run has passed, but stops at the one under check, which
    // check_state_hash still has to look up.
    while (!v.hashes.empty()) {
        const auto first = v.hashes.begin();
        if (first->first >= v.done || (v.checking && first->first == v.check_frame))
            break;
        v.hashes.erase(first);
    }
    if (v.state == Viewer::start_loaded)
        v.state = Viewer::catching_up;
}

// New frames set the wait to 0. With the default settings and no record seen, the waits go 1000,
// 2000, 4000, 8000 and then 10000 ms.
void frames_answered(Viewer& v, double now) {
    v.asking = false;
    v.answered_ms = now;
    if (v.known() > v.known_at_ask)
        v.backoff_ms = 0;
    else if (v.record_seen)
        v.backoff_ms = v.poll_ms;
    else if (v.poll_ms > v.backoff_ms)
        v.backoff_ms = v.poll_ms;
    else
        v.backoff_ms = std::min(2 * v.backoff_ms, std::max(v.poll_ms, v.backoff_max_ms));
}

std::string next_request(const Viewer& v, double now) {
    if (v.asking || v.state == Viewer::out_of_step || v.state == Viewer::failed)
        return {};
    if (!v.started)
        return now - v.asked_ms >= 2000 ? "start" : "";
    const uint64_t k = v.known();
    // While streaming, a request goes out only when the viewer is more than 120 frames short,
    // about 2.1 s of play.
    if (v.streaming && k + 120 >= v.lobby_frames)
        return {};
    const double since = now - v.answered_ms;
    const double wait = std::max(v.backoff_ms, v.poll_ms);
    if (v.ended == 2 && k >= v.lobby_frames && v.answered_ms > v.asked_ms - 1)
        return since >= wait && v.state != Viewer::over ? "frames" : "";
    // Frames are missing, so only the backoff counts. It is 0 after an answer that brought frames,
    // and the next request can follow at once.
    if (v.lobby_frames > k)
        return since >= v.backoff_ms ? "frames" : "";
    return since >= wait ? "frames" : "";
}

// Adds the time since the edge was last reached to the length of the unplayed frames. With 600
// frames known, 480 done and the edge 500 ms old, that is 120 * 17.384 + 500 ms, about 2.6 s.
double seconds_behind(const Viewer& v) {
    if (!v.started)
        return 0;
    const int64_t have = std::max<int64_t>(v.lobby_frames, v.known());
    double ms = double(std::max<int64_t>(have - int64_t(v.done), 0)) * v.frame_ms;
    if (v.edge_ms >= 0)
        ms += std::max(v.step_ms - v.edge_ms, 0.0);
    return ms / 1000;
}

namespace {

// A check's work in five pieces, one a call: the call that saves the state
// hashes 3/16 of it, the four after it share the rest, so that no frame
// pays for a whole quarter on top of the save. A check begun in the call
// where another ended has no first piece and hashes a quarter a call. The
// hash is still the four quarters' hash, each run through its own state_hash.
uint64_t piece_end(const Viewer& v, uint64_t m, int32_t piece) {
    // For m = 1600 with a lead the ends are 300, 625, 950, 1275 and 1600; without one they are 0,
    // 400, 800, 1200 and 1600.
    const uint64_t first = v.check_lead ? m * 3 / 16 : 0;
    return piece >= 4 ? m : first + uint64_t(piece) * (m - first) / 4;
}

// Hashes the saved copy on to `upto` bytes after the skipped ones, folding
// each quarter in as its end is reached.
void hash_on_to(Viewer& v, uint64_t upto) {
    const Bytes& s = v.check_state;
    const uint64_t skip = std::min<uint64_t>(v.game->hash_skip(), s.size());
    const uint64_t m = s.size() - skip;
    while (v.check_quarter < 4) {
        const uint64_t q = uint64_t(v.check_quarter);
        const uint64_t from = q * m / 4, to = (q + 1) * m / 4;
        // An empty quarter must not stop the loop: with m = 0, upto never passes from and the
        // check could not finish.
        if (upto <= from && to > from)
            return;
        uint64_t h = 0;
        if (!state_hash_continue(v.check_run, s.data() + skip + from, size_t(to - from),
                                 size_t(std::min(upto, to) - from), h))
            return;
        v.check_hash = (v.check_hash ^ h) * 0x100000001B3ull;
        v.check_run = {};
        v.check_quarter += 1;
    }
}

uint64_t hashed_length(const Viewer& v) {
    return v.check_state.size() - std::min<uint64_t>(v.game->hash_skip(), v.check_state.size());
}

}  // namespace

// A check begun at frame 100 goes on through the calls for 101 to 104 and is decided in the last.
// Only one runs at a time: a hash for 102 is passed over, while one for 104 starts in the call
// that ends the first.
bool check_state_hash(Viewer& v, uint32_t frame) {
    bool ended = false;
    if (v.checking) {
        v.check_piece += 1;
        hash_on_to(v, piece_end(v, hashed_length(v), v.check_piece));
        if (v.check_piece >= 4) {
            v.checking = false;
            ended = true;
            const auto it = v.hashes.find(v.check_frame);
            // The expected hash stays stored until the check ends.
            const bool same = it != v.hashes.end() && it->second == v.check_hash;
            if (it != v.hashes.end() && it->first < v.done)
                v.hashes.erase(it);
            if (!same) {
                v.state = Viewer::out_of_step;
                v.why = "The match went out of step here at frame " + std::to_string(v.check_frame) +
                        " (the players' game and this one differ).";
                return false;
            }
            v.hashes_matched += 1;
        }
    }
    if (!v.checking && v.hashes.count(frame)) {
        v.checking = true;
        v.check_frame = frame;
        v.check_quarter = 0;
        v.check_piece = 0;
        v.check_run = {};
        v.check_hash = 0x9E3779B97F4A7C15ull;
        // The game moves on while the check runs, so the hashing reads this copy and not the live
        // state.
        v.game->save_state(v.check_state);
        v.check_lead = !ended;
        if (v.check_lead)
            hash_on_to(v, piece_end(v, hashed_length(v), 0));
    }
    return true;
}

void play_input(Viewer& v, bool shown) {
    // A failed check returns before the advance, so done stays at the frame that must not run.
    if (v.done >= v.known() || !check_state_hash(v, v.done))
        return;
    v.game->advance(v.inputs.data() + 2 * size_t(v.done), !shown);
    v.done += 1;
    v.frames_run += 1;
    if (!shown)
        v.frames_unseen += 1;
}

}  // namespace vfnet::watch
