#pragma once
// One match between this program and one other copy of it: handshake,
// settings transfer, joint start, connection watch, the running match's
// inputs and desync check, the end. Main thread only, no locks.
//
// The online service's per-frame step reads and writes the running-match
// members directly. Its own description names some of them differently:
// max_rollback = rollback_depth, handshake_ms = connect_timeout_ms,
// max_settings_bytes = max_boot_bytes, peer_inputs = remote_inputs,
// used_peer_inputs = used_remote, hash_frame = hashing_frame,
// have_peer_time = timing_known, peer_frame_at = peer_frame_ms,
// advantage_samples = lead_window, peer_advantage_samples = peer_lead_window,
// ahead = advantage, ahead_frames = advantage_frames,
// sync_countdown = hold_frames, stalls = input_waits, sync_waits = sync_holds,
// stats_text = auto_delay, event 0 "begun" = "connected".

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "net/game.h"
#include "net/link.h"
#include "net/packet.h"

namespace vfnet {

uint64_t random_session_id();

class Session {
public:
    struct Config {
        int32_t input_delay = 2;      // kept in 0..15
        int32_t max_rollback = 7;     // kept in 1..30
        int32_t hash_interval = 120;  // at least 1
        double frame_ms = 1000.0 / 57.52416;
        double interrupted_ms = 1000;
        double lost_ms = 8000;
        double handshake_ms = 15000;
        uint64_t max_settings_bytes = 4194304;
        bool use_sync_threshold = true;
        uint64_t session_id = 0;  // 0: none chosen by the caller
        double sync_threshold = 2.5;
    };

    struct Event {
        int kind;
        std::string text;
    };
    enum EventKind : int { begun = 0, interrupted_event = 1, resumed = 2, ended = 3 };
    enum EndReason : int {
        you_left = 1,
        peer_left = 2,
        lost = 3,
        desync = 4,
        not_started = 5,
        no_answer = 6,
    };

    struct Rerun {
        double time_ms;
        int32_t frames;
    };

    // The auto input delay's memory; the online service owns and resets it.
    struct AutoDelay {
        bool slow = false;
        double frame_ms = 17.38400004450304;
        std::string reason;
        bool started = false;
        double window_start = 0;
        double lower_since = -1;
        double raise_since = -1;
        double floor_until = 0;
        double started_at = 0;
        double last_lower = -1e9;
        int32_t raise_min = 0;
        bool prev_many = false;
        bool probation = false;
        int32_t probation_windows = 0;
        int32_t withdrawals = 0;
        uint64_t trigger_held = 0;
        uint64_t probation_held = 0;
        double no_raise_until = 0;
        uint64_t held_mark = 0;
        int32_t delay_floor = 0;
        int32_t raise_target = 0;
        int32_t raised_to = -1;
        int32_t step_frame = 0;  // kept across resets
    };

    std::function<void(const std::string&)> log;
    Link* link;
    Game* game;
    PeerIdentity own;
    Config config;
    bool host;
    int32_t state = 0;  // 0 handshake, 1 running, 2 ended
    int32_t end_reason = 0;
    uint8_t peer_bye_reason = 0;
    std::deque<Event> events;
    std::string peer_name;
    std::string peer_identity;
    double ping_ms = 0;
    uint64_t ping_samples = 0;
    double jitter_ms = 0;
    // Kept by the per-frame step.
    int32_t rerun_last = 0;
    int32_t rerun_max_1s = 0;
    int32_t ahead_frames = 0;
    double ahead = 0;
    double save_ms = 0;
    double advance_ms = 0;
    double rerun_ms = 0;
    double check_ms = 0;  // kept by report_desync
    double worst_step_ms = 0;
    double step_ms_avg = 0;
    double rerun_ms_per_frame = 0;
    int32_t peer_rollback = -1;
    uint64_t frames_stepped = 0;
    uint64_t rollbacks = 0;
    uint64_t frames_rerun = 0;
    uint64_t stalls = 0;
    uint64_t sync_waits = 0;
    double stall_ms = 0;
    // The handshake.
    double now_ms = 0;
    double handshake_start = 0;
    double last_heard = 0;
    double last_sent = 0;
    double last_handshake_send = 0;
    bool interrupted = false;
    bool game_begun = false;
    bool just_begun = false;
    std::vector<uint8_t> settings;
    std::vector<bool> chunks_received;
    uint32_t chunks_done = 0;
    uint32_t settings_size = 0;
    uint32_t chunk_count = 0;
    uint64_t nonce = 0;
    bool answer_acked = false;
    int32_t answers_sent = 0;
    // The running match.
    uint32_t frame = 0;
    int32_t stall_frame = -1;
    int64_t stall_start = 0;
    std::vector<uint16_t> local_inputs;
    std::vector<uint16_t> peer_inputs;
    std::vector<uint16_t> used_peer_inputs;
    uint32_t rollback_from = 0xFFFFFFFF;
    uint32_t acked_local = 0;
    std::vector<std::vector<unsigned char>> snapshots;
    std::vector<int32_t> snapshot_frames;
    uint32_t peer_frame = 0;
    double peer_frame_at = 0;
    int32_t peer_advantage = 0;
    std::deque<int> advantage_samples;
    std::deque<int> peer_advantage_samples;
    int32_t sync_countdown = 0;
    std::deque<Rerun> rerun_history;
    uint32_t next_hash_frame = 0;
    bool hashing = false;
    uint32_t hash_frame = 0;
    int32_t hash_part = 0;
    uint64_t hash_acc = 0;
    // The part in progress: its bytes in the slot and how far its hash is.
    uint64_t hash_from = 0, hash_to = 0;
    StateHashRun hash_run;
    std::map<uint32_t, uint64_t> own_hashes;
    std::map<uint32_t, uint64_t> peer_hashes;
    uint32_t peer_time = 0;
    double peer_time_at = 0;
    bool have_peer_time = false;
    uint8_t flags = 0;
    uint8_t rollback_capacity = 255;
    uint64_t session_id = 0;
    bool session_id_known = false;
    double last_chunk_progress = 0;

    // The snapshot ring takes buffers that ended sessions left (see
    // snapshot_pool.h) and leaves its own to the next session.
    Session(Link* link, Game* game, const PeerIdentity& own, const Config& config, bool host,
            std::vector<uint8_t>&& settings);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void poll(double now_ms);
    void leave(uint8_t reason);
    void push_event(int reason, const std::string& text);
    void send_inputs();
    void report_desync(bool hash_step);

    // Accessors the online service's step expects by these names.
    bool starting() const { return game_begun && state == 0; }
    bool local_is_p1() const { return host; }
    bool peer_identity_taken() const { return !peer_identity.empty(); }

    static int lead_estimate(AutoDelay& d, const Session& s);
    static int stats_text(AutoDelay& d, const Session& s, bool between_rounds, double now_ms);

private:
    void say(const std::string& line) const;
    void send_packet(const Bytes& b);
    void handle(int type, Reader& r, uint64_t id);
    void on_hello(Reader& r, uint64_t id);
    void on_host_answer(Reader& r);
    void on_refusal(Reader& r);
    void on_chunk(Reader& r);
    void on_ack(Reader& r);
    void on_ready(Reader& r);
    void on_inputs(Reader& r);
    void refuse(uint64_t id, int code, const std::string& peer_version);
    void start_guest_game();
    void handshake_timers();
    void watch_connection();
    void send_hello();
    void send_host_answer();
    void send_chunks(uint64_t from, uint64_t to);
    void send_ack();
    void send_nonce_packet(int type);
    void send_bye_thrice(uint8_t reason);
    void begin_match();
    // The booted game's state into every slot of the ring (their frame tags
    // stay -1), so that begin_match's saves copy only what changed since.
    void fill_ring();
    void abort_start();
    Bytes inputs_packet(const std::map<uint32_t, uint64_t>::const_iterator& hash) const;
    void advance_hashing();
};

// One frame of the running match (the session's part of the online step):
// false when no frame ran (not running, a failed rollback, the peer's words
// too far behind, a hold for time sync).
bool session_frame(Session& s, std::uint16_t word);

}  // namespace vfnet
