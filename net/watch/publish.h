#pragma once
// The host's publication of its running match for watchers: the kept input
// pairs and hashes, the records built from them at the lobby's pace, and
// the lobby's answers. No network here: the online service sends what
// push_payload builds and hands back what came.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "net/packet.h"
#include "net/watch/record.h"
#include "net/watch/snapper.h"

namespace vfnet {
class Session;
}

namespace vfnet::watch {

struct Publication {
    double every_ms = 200;      // least time between two pushes, from the lobby's "every"
    double give_up_ms = 60000;  // without an accepted push
    StartInfo start;
    bool on = false;
    bool started = false;  // the lobby took the start record
    bool gave_up = false;
    bool retrying = false;                // the last answered push was not accepted
    int32_t in_flight = 0;                // 0..2
    std::vector<uint16_t> inputs;         // two per frame: player 1's, player 2's
    std::map<uint32_t, uint64_t> hashes;  // not acknowledged yet
    std::array<uint8_t, 4> score{};
    uint8_t flags = 0;          // bit 0: the match is over
    uint32_t acked_frames = 0;  // frames the lobby holds
    double last_push_ms = -1e18;
    double last_ok_ms = 0;
    int32_t watchers = 0;
    int64_t last_hash_frame = -1;

    uint32_t kept() const { return uint32_t(inputs.size() / 2); }
};

struct Payload {
    uint8_t kind = 0;  // 1 start record, 0 frames record
    Bytes bytes;
    int64_t last_hash_frame = -1;
};

// After each field: the session's settled input pairs (this side hosts, so
// its own words are player 1's) and its new state hashes.
void keep_input(Publication& p, const Session& s);
// The next record to send, when the pace and the pushes in flight allow one.
bool push_payload(Publication& p, Payload& out, double now_ms);
void take_push_answer(Publication& p, uint8_t kind, int64_t last_hash_frame, bool accepted, int64_t has,
                      int32_t watchers, double now_ms);
// A push that will never be answered (its slot or feed was let go).
void drop_push(Publication& p, double now_ms);

// A push answer or a feed message as read.
struct PushAnswer {
    bool parsed = false;  // a JSON object
    bool ok_bool = false, ok = false;
    bool has_number = false;
    int64_t has = 0;       // -1 when negative, at most 1e9
    int32_t watchers = 0;  // 0..1e7
    bool every_number = false;
    double every = 0;
    bool snap = false, wake = false, off = false;  // each only when boolean true
};
PushAnswer read_push_answer(std::string_view text);
// The lobby's "every" kept in 200..30000; 200 when it is not a number.
double every_from(const PushAnswer& a);

// Reads one answer to sent (sent at sent_ms) into the publication and the
// snapper: the round trip, acceptance, the counts, the pace and "snap". A
// start answer is accepted only when its "ok" is true: a lobby that says
// false has refused the start, and frames sent after it would be lost.
// True when the push was accepted. Without round_trip (no answer came) the
// round trip is not taken.
bool apply_push_answer(Publication& p, Snapper& snapper, const Payload& sent, double sent_ms, const PushAnswer& a,
                       double now_ms, bool round_trip = true);

}  // namespace vfnet::watch
