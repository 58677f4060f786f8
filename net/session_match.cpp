// The running match: inputs packets, round-trip and peer progress, the
// peer's confirmed words, and the desync check spread over the ring.
#include "net/clock.h"
#include "net/session.h"

#include <algorithm>
#include <cmath>

namespace vfnet {

// The field order here must match the reads in on_inputs. An end iterator for hash sends frame
// 0xFFFFFFFF, which the receiver takes as no hash.
Bytes Session::inputs_packet(const std::map<uint32_t, uint64_t>::const_iterator& hash) const {
    Bytes b = packet_header(inputs, session_id);
    put_u32(b, uint32_t(peer_inputs.size()));
    put_u32(b, frame);
    int advantage = 0;
    if (have_peer_time && !advantage_samples.empty())
        advantage = std::clamp(advantage_samples.back(), -100, 100);
    put_u8(b, uint8_t(int8_t(advantage)));
    put_u8(b, flags);
    put_u32(b, uint32_t(uint64_t(std::max(now_ms, 0.0))));
    put_u32(b, have_peer_time ? peer_time : 0);
    // How long the peer's timestamp was held here before being echoed; the peer subtracts it from
    // its round-trip sample.
    put_u16(b, uint16_t(std::clamp(std::floor(now_ms - peer_time_at), 0.0, 60000.0)));
    bool any = hash != own_hashes.end();
    put_u32(b, any ? hash->first : 0xFFFFFFFF);
    put_u64(b, any ? hash->second : 0);
    // Every packet starts again at the first unacknowledged word, so a later packet makes up for a
    // lost one. At most 240 go in one, which keeps the count within its byte.
    size_t first = std::min<size_t>(acked_local, local_inputs.size());
    size_t n = std::min<size_t>(local_inputs.size() - first, 240);
    put_u32(b, uint32_t(first));
    put_u8(b, uint8_t(n));
    for (size_t k = 0; k < n; ++k)
        put_u16(b, local_inputs[first + k]);
    put_u8(b, rollback_capacity);
    return b;
}

void Session::send_inputs() {
    auto newest = own_hashes.empty() ? own_hashes.end() : std::prev(own_hashes.end());
    send_packet(inputs_packet(newest));
}

void Session::on_inputs(Reader& r) {
    uint32_t ack = r.read_u32();
    uint32_t their_frame = r.read_u32();
    int advantage = int8_t(r.read_u8());
    r.read_u8();  // flags: reserved
    uint32_t time = r.read_u32();
    uint32_t echo = r.read_u32();
    uint16_t hold = r.read_u16();
    uint32_t hash_at = r.read_u32();
    uint64_t hash = r.read_u64();
    uint32_t first = r.read_u32();
    size_t n = r.read_u8();
    // All fixed fields are read before this check, and the session is untouched so far, so a short
    // packet changes nothing.
    if (!r.ok || r.left() < 2 * n)
        return;
    uint16_t words[255];
    for (size_t k = 0; k < n; ++k)
        words[k] = r.read_u16();
    // The capacity byte is optional: without it the previous value stays, and 255 means unknown.
    if (r.left() >= 1) {
        uint8_t capacity = r.read_u8();
        peer_rollback = capacity == 255 ? -1 : capacity;
    }
    // The acknowledgement never moves back when packets arrive out of order, nor past the words
    // that exist here.
    acked_local = std::max<uint32_t>(acked_local, uint32_t(std::min<uint64_t>(ack, local_inputs.size())));
    if (their_frame >= peer_frame) {
        peer_frame = their_frame;
        peer_frame_at = now_ms;
        peer_advantage = advantage;
    }
    peer_time = time;
    peer_time_at = now_ms;
    have_peer_time = true;
    if (echo != 0) {
        // Unsigned 32-bit subtraction stays right when the millisecond clock wraps. An echo of
        // 1000 seen at 1090 with a hold of 30 gives a sample of 60.
        uint32_t d = uint32_t(uint64_t(std::max(now_ms, 0.0))) - echo;
        int64_t sample = int64_t(d) - int64_t(hold);
        if (sample >= 0 && sample < 5000) {
            if (ping_ms != 0) {
                // Jitter must be updated first, since it measures the distance from the old
                // average. With ping 60 and a sample of 80, jitter gains 2 after its 10% decay and
                // ping becomes 62.
                jitter_ms = 0.9 * jitter_ms + 0.1 * std::fabs(double(sample) - ping_ms);
                ping_ms = 0.9 * ping_ms + 0.1 * double(sample);
            } else {
                ping_ms = double(sample);
            }
            ping_samples += 1;
        }
    }
    if (hash_at != 0xFFFFFFFF) {
        peer_hashes[hash_at] = hash;
        while (peer_hashes.size() > 64)
            peer_hashes.erase(peer_hashes.begin());
    }
    // Limits how far peer words may run ahead of this side. At frame 100 with max_rollback 8,
    // index 134 is the first refused; it stays unacknowledged, so the peer sends it again.
    uint64_t too_far = uint64_t(frame) + uint64_t(config.max_rollback) + 26;
    for (size_t k = 0; k < n; ++k) {
        uint64_t i = uint64_t(first) + k;
        if (i >= too_far)
            break;
        if (i < peer_inputs.size())
            continue;
        if (i > peer_inputs.size())
            break;  // a gap: the sender repeats them until acknowledged
        peer_inputs.push_back(words[k]);
        // Frame i has already run on a different word, so it must be replayed. Keeping the minimum
        // lets one rollback cover all wrong predictions.
        if (i < frame && i < used_peer_inputs.size() && used_peer_inputs[i] != words[k])
            rollback_from = std::min<uint32_t>(rollback_from, uint32_t(i));
    }
    report_desync(false);
}

// Hashes one settled snapshot at a time, in four parts spread over several calls. The work has to
// end before the ring reuses the slot, otherwise that frame's hash is given up.
void Session::advance_hashing() {
    uint64_t slots = snapshots.size();
    if (!hashing) {
        uint64_t f = next_hash_frame;
        // The snapshot of frame f is taken before f runs, so it depends only on words 0 to f - 1,
        // and f peer words are enough.
        while (peer_inputs.size() >= f) {
            if (frame <= f || rollback_from < f)
                return;  // not run yet, or a pending rollback could change it
            next_hash_frame = uint32_t(f + uint64_t(config.hash_interval));
            if (frame - f <= slots) {
                hashing = true;
                hash_frame = uint32_t(f);
                hash_part = 0;
                hash_run = {};
                hash_acc = 0x9E3779B97F4A7C15ull;
                break;
            }
            f = next_hash_frame;  // too old: its slot is gone
        }
        if (!hashing)
            return;
    }
    if (uint64_t(frame) - hash_frame > slots) {
        hashing = false;
        return;
    }
    // A quarter of a snapshot is tens of megabytes; the hash goes on a piece
    // at a time (the same value), so that each step takes an even share of
    // what is left before the slot is saved over. Small states still end
    // at most as many parts a step as whole parts did.
    const size_t slot = size_t(hash_frame % slots);
    // Calls left before the slot is saved over, this one included. With 9 slots, hash_frame 100
    // and frame 101, that is 8.
    const int64_t steps_left = std::max<int64_t>(int64_t(slots) + int64_t(hash_frame) - int64_t(frame), 1);
    const int64_t left = int64_t(slots) + int64_t(hash_frame) - int64_t(frame) - 1;
    const int64_t per = left >= 2 ? left : 1;
    int64_t parts = (4 - hash_part + per - 1) / per;
    constexpr uint64_t least_piece = 1 << 20;
    uint64_t budget = 0;
    bool budgeted = false;
    double t0 = steady_ms();
    while (true) {
        // The slot may have been invalidated or reused since the last call; going on would mix two
        // states into one hash.
        if (snapshot_frames[slot] != int64_t(hash_frame)) {
            hashing = false;
            break;
        }
        const auto& snap = snapshots[slot];
        // Bounds are set only when a part begins. Multiplying before dividing spreads the
        // remainder: a length of 10 splits at 2, 5 and 7, with no byte skipped or hashed twice.
        if (!hash_run.begun) {
            const uint64_t skip = std::min<uint64_t>(game->hash_skip(), snap.size());
            const uint64_t length = snap.size() - skip;
            hash_from = skip + length * uint64_t(hash_part) / 4;
            hash_to = skip + length * uint64_t(hash_part + 1) / 4;
        }
        if (!budgeted) {
            // This part's rest and the whole parts after it.
            const uint64_t rest = (hash_to - hash_from - hash_run.off) + (hash_to - hash_from) * uint64_t(3 - hash_part);
            // An even share of the remaining bytes, rounded up, but at least 1 MiB. With 64 MiB
            // left and 8 calls to go, this call takes 8 MiB.
            budget = std::max((rest + uint64_t(steps_left) - 1) / uint64_t(steps_left), least_piece);
            budgeted = true;
        }
        const uint64_t part = hash_to - hash_from;
        const uint64_t upto = std::min<uint64_t>(part, hash_run.off + budget);
        const uint64_t was = hash_run.off;
        uint64_t value = 0;
        const bool done = state_hash_continue_sparse(hash_run, snap.data() + hash_from, size_t(part), size_t(upto), value);
        const uint64_t took = done ? part - was : hash_run.off - was;
        budget = budget > took ? budget - took : 0;
        if (!done)
            break;
        // The parts are folded in order, so both peers must split and combine them alike for their
        // hashes to agree.
        hash_acc = (hash_acc ^ value) * 0x100000001B3ull;
        hash_run = {};
        if (++hash_part == 4) {
            hashing = false;
            own_hashes[hash_frame] = hash_acc;
            while (own_hashes.size() > 64)
                own_hashes.erase(own_hashes.begin());
            break;
        }
        if (budget == 0 || --parts == 0)
            break;
    }
    check_ms += steady_ms() - t0;
}

// Compares the hashes both sides hold for the same frame. session_frame passes true to move the
// hashing on; on_inputs passes false, so arriving packets add no hashing work.
void Session::report_desync(bool hash_step) {
    if (state != 1)
        return;
    if (hash_step)
        advance_hashing();
    for (auto it = peer_hashes.begin(); it != peer_hashes.end();) {
        auto mine = own_hashes.find(it->first);
        // Our hash of this frame may still be in progress, so the peer's is kept for a later call.
        if (mine == own_hashes.end()) {
            ++it;
            continue;
        }
        if (mine->second == it->second) {
            it = peer_hashes.erase(it);
            continue;
        }
        // The peer may not have our hash of this frame yet (ours can finish
        // later than its): without it, it would only see us fall silent.
        Bytes last = inputs_packet(mine);
        for (int i = 0; i < 3; ++i)
            send_packet(last);
        push_event(desync, "The match went out of step (a desync) at frame " + std::to_string(it->first) + ".");
        return;
    }
}

}  // namespace vfnet
