#pragma once
// The watched match's player: the input pairs that have arrived, the
// players' state hashes, and where the watcher's own run stands. Free
// functions take the viewer first; none of them talks to the network.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/game.h"
#include "net/packet.h"
#include "net/watch/record.h"

namespace vfnet::watch {

struct Arrival {
    double time = 0;    // when the record reached the lobby's edge
    double offset = 0;  // time less the frames' own length
};

struct Viewer {
    enum State : int32_t {
        fresh = 0,
        start_loaded = 1,
        catching_up = 2,
        playing = 3,
        buffering = 4,
        over = 5,
        out_of_step = 6,
        failed = 7,
    };

    bool streaming = false;
    std::function<void(bool)> on_catch_up;
    uint64_t rebuffers = 0, frames_skipped = 0, catch_ups = 0;
    uint32_t hashes_matched = 0;
    std::string why;
    uint64_t frames_run = 0;
    uint64_t frames_unseen = 0;
    Game* game = nullptr;
    double buffer_min_ms = 1500;
    double buffer_max_ms = 8000;
    double behind_limit_ms = 8000;
    double poll_ms = 1000;
    double backoff_max_ms = 10000;
    double frame_ms = 17.384;
    int32_t catchup_max_frames = 600;
    int32_t state = fresh;
    uint64_t match_id = 0;
    MatchInfo info;
    Bytes boot;
    bool started = false;
    bool asking = false;
    std::vector<uint16_t> inputs;  // two words per known frame
    std::map<uint32_t, uint64_t> hashes;
    std::array<uint8_t, 4> score{};
    uint8_t flags = 0;
    uint32_t done = 0;
    uint32_t lobby_frames = 0;
    uint8_t ended = 0;
    double asked_ms = -1e18;
    double answered_ms = -1e18;
    double step_ms = 0;
    double backoff_ms = 0;
    uint32_t known_at_ask = 0;
    bool record_seen = false;
    double buffer_ms = 100;
    double edge_ms = -1;
    double rebuffer_ms = 0;
    std::deque<Arrival> arrivals;
    uint64_t play_steps = 0;
    uint32_t snapshot_frame = 0;
    bool checking = false;
    uint32_t check_frame = 0;
    int32_t check_quarter = 0;  // quarters folded into check_hash
    int32_t check_piece = 0;    // the calls' pieces of the check done, 0..4
    bool check_lead = false;    // the save's call hashed the first piece
    StateHashRun check_run;     // the quarter being hashed
    uint64_t check_hash = 0;
    Bytes check_state;

    uint32_t known() const { return uint32_t(inputs.size() / 2); }
};

// Takes one frames record (from a request, the live stream or the socket).
void take_frames(Viewer& v, const FrameBatch& record, double now_ms);
// A start or frames request was answered: sets the wait before the next.
void frames_answered(Viewer& v, double now_ms);
// "start", "frames" or empty: the request to send now.
std::string next_request(const Viewer& v, double now_ms);
// How far the watcher trails the players, in seconds.
double seconds_behind(const Viewer& v);
// Called before frame is advanced; false: the match went out of step and the
// frame must not run. The check is spread over the calls for frame .. frame + 4.
bool check_state_hash(Viewer& v, uint32_t frame);
// Checks and plays the next known frame; unseen frames run as replays.
void play_input(Viewer& v, bool shown);

}  // namespace vfnet::watch
