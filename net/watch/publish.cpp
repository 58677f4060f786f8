/*
 * Holds a match's input pairs and its unconfirmed state hashes, and sends again whatever the lobby
 * has not confirmed. keep_input fills the Publication, push_payload builds the next record, and
 * take_push_answer or drop_push settles it. Each true from push_payload needs exactly one of those
 * two calls, because in_flight otherwise stays raised and holds back later pushes. Frames records
 * are built only while started is set, which an accepted start record does.
 */
#include "net/watch/publish.h"

#include <algorithm>
#include <string>

#include "app/json/json.h"
#include "net/session.h"

namespace vfnet::watch {

void keep_input(Publication& p, const Session& s) {
    if (!p.on || p.gave_up)
        return;
    // Only frames present on both sides are taken, because the words are stored in pairs and
    // kept() is half their number.
    const size_t n = std::min({size_t(s.frame), s.local_inputs.size(), s.peer_inputs.size(), size_t(max_frame)});
    p.inputs.reserve(n * 2);
    for (size_t f = p.kept(); f < n; ++f) {
        p.inputs.push_back(s.local_inputs[f]);
        p.inputs.push_back(s.peer_inputs[f]);
    }
    for (const auto& [frame, hash] : s.own_hashes) {
        // Hashes beyond the kept inputs wait for a later call. last_hash_frame keeps those already
        // acknowledged and erased from being added again.
        if (frame > n || int64_t(frame) <= p.last_hash_frame)
            continue;
        p.hashes[frame] = hash;
        p.last_hash_frame = frame;
    }
}

bool push_payload(Publication& p, Payload& out, double now_ms) {
    if (!p.on || p.gave_up || p.in_flight >= 2)
        return false;
    // A second push may overtake a slow one after three intervals, 600 ms at a pace of 200. Both
    // start from acked_frames, so the later one repeats the unconfirmed frames.
    if (p.in_flight == 1 && !(p.started && now_ms - p.last_push_ms >= 3 * p.every_ms))
        return false;
    if (p.in_flight == 0 && !p.started) {
        out.kind = 1;
        out.bytes = write_start(p.start);
        out.last_hash_frame = -1;
    } else {
        // After a failure a slow pace is shortened to 2 seconds, while a pace of 200 ms stays as
        // it is.
        const double wait = p.retrying ? std::min(p.every_ms, 2000.0) : p.every_ms;
        if (now_ms - p.last_push_ms < wait)
            return false;
        const uint32_t kept = p.kept();
        const uint32_t first = std::min(p.acked_frames, kept);
        // With 100 frames acknowledged and 5000 kept, end is 4196 and the record carries frames
        // 100 to 4195; the rest follow once these are acknowledged.
        const uint32_t end = std::min(first + max_record_frames, kept);
        std::vector<HashEntry> hashes;
        for (const auto& [frame, hash] : p.hashes) {
            if (frame > end || hashes.size() >= max_record_hashes)
                break;
            hashes.push_back({frame, hash});
        }
        out.kind = 0;
        out.bytes = write_frames(p.start.id, first, p.inputs.data() + size_t(first) * 2, end - first, hashes.data(),
                                 hashes.size(), p.score, p.flags);
        out.last_hash_frame = hashes.empty() ? -1 : int64_t(hashes.back().frame);
    }
    p.in_flight += 1;
    p.last_push_ms = now_ms;
    return true;
}

void take_push_answer(Publication& p, uint8_t kind, int64_t last_hash_frame, bool accepted, int64_t has,
                      int32_t watchers, double now_ms) {
    p.in_flight = std::max(p.in_flight, 1) - 1;
    p.retrying = !accepted;
    if (!accepted) {
        if (now_ms - p.last_ok_ms > p.give_up_ms)
            p.gave_up = true;
        return;
    }
    p.last_ok_ms = now_ms;
    p.watchers = std::max(watchers, 0);
    if (kind == 1) {
        p.started = true;
    } else if (has == -1) {
        // A has of -1 leads back to the start record and then to frames from 0, which works
        // because acknowledged inputs are never removed from p.inputs.
        p.started = false;
        p.acked_frames = 0;
    } else {
        // The maximum keeps a late, older answer from moving the count back, and the bound by
        // kept() keeps push_payload from starting past the inputs.
        p.acked_frames = std::max<uint32_t>(p.acked_frames, uint32_t(std::min<int64_t>(has, p.kept())));
        if (last_hash_frame >= 0) {
            // A hash goes only when it was sent and its frame is acknowledged: with 300 sent and
            // 240 acknowledged, those above 240 are sent again.
            const int64_t upto = std::min<int64_t>(last_hash_frame, p.acked_frames);
            p.hashes.erase(p.hashes.begin(), p.hashes.upper_bound(uint32_t(upto)));
        }
    }
}

void drop_push(Publication& p, double now_ms) {
    p.in_flight = std::max(p.in_flight, 1) - 1;
    p.retrying = true;
    if (now_ms - p.last_ok_ms > p.give_up_ms)
        p.gave_up = true;
}

namespace {

bool is_true(const json::value& m, std::string_view key) {
    const json::value& v = m.member(key);
    return v.kind == json::kind_boolean && v.boolean;
}

const json::value* number(const json::value& m, std::string_view key) {
    const json::value& v = m.member(key);
    return v.kind == json::kind_number ? &v : nullptr;
}

}  // namespace

PushAnswer read_push_answer(std::string_view text) {
    PushAnswer a;
    json::value m;
    if (!json::parse(text, m) || m.kind != json::kind_object)
        return a;
    a.parsed = true;
    if (const json::value& ok = m.member("ok"); ok.kind == json::kind_boolean) {
        a.ok_bool = true;
        a.ok = ok.boolean;
    }
    if (const json::value* has = number(m, "has")) {
        a.has_number = true;
        // The cap comes before the cast, as converting a double too large for int64_t is
        // undefined.
        a.has = has->number < 0 ? -1 : int64_t(std::min(has->number, 1e9));
    }
    if (const json::value* w = number(m, "watchers"))
        a.watchers = int32_t(std::clamp(w->number, 0.0, 1e7));
    if (const json::value* e = number(m, "every")) {
        a.every_number = true;
        a.every = e->number;
    }
    a.snap = is_true(m, "snap");
    a.wake = is_true(m, "wake");
    a.off = is_true(m, "off");
    return a;
}

double every_from(const PushAnswer& a) { return a.every_number ? std::clamp(a.every, 200.0, 30000.0) : 200.0; }

bool apply_push_answer(Publication& p, Snapper& snapper, const Payload& sent, double sent_ms, const PushAnswer& a,
                       double now_ms, bool round_trip) {
    const double d = now_ms - sent_ms;
    // The smallest round trip wins, but after 10 seconds any new one replaces it, so the figure
    // can rise again.
    if (round_trip && d >= 0 && (d < snapper.best_rtt_ms || now_ms - snapper.best_rtt_at_ms > 10000)) {
        snapper.best_rtt_ms = d;
        snapper.best_rtt_at_ms = now_ms;
    }
    // For frames any number in "has" counts as accepted, even the -1 that restarts the
    // publication.
    const bool accepted = sent.kind == 1 ? a.ok_bool && a.ok : a.has_number;
    take_push_answer(p, sent.kind, sent.last_hash_frame, accepted, a.has_number ? a.has : 0, a.watchers, now_ms);
    if (accepted) {
        p.every_ms = every_from(a);
        if (a.snap)
            snapper.wanted = true;
    }
    return accepted;
}

}  // namespace vfnet::watch
