#pragma once
// The match runner: matches by address, the session builds, the per-frame
// tick, the per-field step with its round log, start presses and rematch
// readiness, the Rooms 2 rules in the step, the end of a match and the
// status line. It owns the links of a match by address, the step's and the
// tick's own records (rounds, presses, picks, holds, statistics); what the
// overlay, the menus, the Rooms 2 client and spectating read (the mode, the
// session, the live rounds, the winner) stays on the online object. It may
// call the coordinator's operations in Calls (the lobby conversation's
// steps, the Rooms 2 client's poll and session end, spectating's poll and
// step), nothing else.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/settings.h"
#include "net/http/http.h"
#include "net/link.h"
#include "net/room_link.h"
#include "net/session.h"
#include "net/vf4/probes.h"
#include "net/watch/live_stream.h"
#include "net/watch/pace.h"
#include "net/watch/publish.h"
#include "net/watch/watching.h"
#include "online/lobby/lobby_requests.h"
#include "online/lobby/room_row.h"
#include "online/rooms2/room2_record.h"
#include "online/rooms2/room2_table.h"
#include "ui/tr.h"

class Online;
struct OnlineParts;
namespace json {
struct value;
}

namespace online_match {

using Fetch = LobbyFetch;
using Job = LobbyJob;
using Room2 = Room2Record;
using PeerIdentity = vfnet::PeerIdentity;

// The per-field step's round log: one entry per frame run.
struct RoundEntry {
    std::uint32_t frame = 0xFFFFFFFF;
    std::uint8_t p1_rounds = 0;
    std::uint8_t p2_rounds = 0;
    std::uint8_t flags = 0;
};

// The session's counters at the last statistics line.
struct StatsBase {
    std::uint64_t rollbacks = 0, frames_rerun = 0, stalls = 0, sync_waits = 0, steps = 0;
    double save_ms = 0, advance_ms = 0, rerun_ms = 0, check_ms = 0;
};

struct Avoid {
    std::string code;
    double at_ms = 0;
};

// The Rooms 2 rules in the step (online_seat.cpp).
struct Pick {
    std::int32_t row = -1;
    std::int32_t column = -1;
    std::uint16_t buttons = 0;  // bits 0-2 the buttons, bit 8 Start
    std::int32_t fighter = -1;
};

// What Runner calls outside itself; the online object answers, reaching
// the other parts for it.
class Calls {
public:
    virtual void close_room() = 0;
    virtual void end_publishing() = 0;
    virtual std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body,
                                         int timeout_ms, std::size_t cap) = 0;
    virtual void host_again(const tr::line& why) = 0;
    virtual bool host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) = 0;
    virtual bool join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) = 0;
    virtual void lobby_farewells() = 0;
    virtual std::string lobby_url(std::string_view path) const = 0;
    virtual void publish_step() = 0;
    virtual void publish_watch() = 0;
    virtual void push_poll() = 0;
    virtual void release_room_socket() = 0;
    virtual void reset_room_state() = 0;
    virtual void restart_search() = 0;
    virtual bool room2_at_table() const = 0;
    virtual void room2_poll() = 0;
    virtual bool room2_poll_due() = 0;
    virtual void room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n) = 0;
    virtual void room2_session_ended(const vfnet::Session::Event& event) = 0;
    virtual void room_poll() = 0;
    virtual void search_again(const tr::line& why) = 0;
    virtual void start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country = false) = 0;
    virtual void stop_publishing() = 0;
    virtual void stop_watching() = 0;
    virtual std::string their_name() const = 0;
    virtual bool watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure) = 0;
    virtual void watch_poll() = 0;
    virtual std::string watch_status() const = 0;
    virtual bool watch_step() = 0;

protected:
    ~Calls() = default;
};

// Runner's own state: private to it (tests reach it through OnlineParts).
struct State {
    std::unique_ptr<vfnet::Link> direct_link;
    std::unique_ptr<vfnet::Link> lag_link;
    std::unique_ptr<vfnet::Link> drop_link;
    std::string peer_address;
    // Values that would be process-wide with one object: kept per object so
    // that several share a process.
    std::uint16_t previous_word = 0;
    bool start_edge = false;
    std::int32_t drop_sessions_left = -1;
    std::int32_t desync_sessions = 0;
    double ping_check_ms = 0;
    std::string connect_text;
    bool direct_watch = false;
    bool relay_watch = false;
    std::shared_ptr<Fetch> hold_fetch;
    double hold_next_ms = 0;
    double decided_ms = 0;
    double hold_sent_decided_ms = 0;
    std::int32_t line_count = -2;
    StatsBase stats_base;
    std::int32_t rounds_seen = 0;
    std::int32_t rounds_changed_frame = 0;
    std::vector<RoundEntry> round_log = std::vector<RoundEntry>(1024);
    std::uint32_t next_confirm = 0;
    bool match_draw = false;
    std::uint8_t last_in = 0;
    std::uint8_t last_joined = 0;
    std::uint64_t left_at[2] = {~0ull, ~0ull};
    // Start presses and rematch readiness (online_start.cpp); per player.
    std::uint64_t start_scan[2] = {};
    std::uint8_t start_seen[2] = {};
    std::uint64_t rejoin_scan[2] = {~0ull, ~0ull};
    std::uint8_t rejoin_pressed[2] = {};
    std::uint64_t rejoin_frame[2] = {};
    std::uint8_t rejoin_taken[2] = {};
    std::uint64_t seen_at[2] = {};
    bool lost_last = false;
    std::int32_t rematch_hold = 0;
    std::int32_t start_repeat = 0;
    std::uint8_t seen_in = 0;
    std::uint32_t auto_start_count = 0;
    std::uint32_t logged_game_state = 0xFFFFFFFF;
    std::int32_t alone_frames = 0;
    std::uint32_t select_count = 0;
    Pick pick;
    bool pick_recording = false, pick_keeping = false, pick_pressed = false;
    std::int32_t pick_attempts = 0;
    std::uint16_t last_word = 0;
};

class Runner : private State {
public:
    Runner(Online& online, Calls& coordinator) : o(online), calls(coordinator) {}
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // The status line in the current language; empty when there is nothing to say.
    std::string status_text() const;
    // The next player in the room's line into the statistics record.
    void room2_next_label();
    bool accept_protocol(const std::string& text);
    // Matches by address (online_address.cpp).
    bool host(const OnlineSettings& from, tr::line& error_out);
    bool open_host_session(tr::line& error_out);
    bool join(const OnlineSettings& from, tr::line& error_out);
    vfnet::Link* wrap_test_links(vfnet::Link* link);
    // The seat rules on the word before the session frame, and the seat's
    // bookkeeping after a frame.
    unsigned short seat_rules(unsigned short word);
    void seat_after_frame();
    // 0 nothing awaited, 1 this side's Start, 2 the other's, 3 this side's
    // rematch Start, 4 the other's.
    int start_pressed();
    bool rematch_ready();
    bool step(unsigned short word);
    void note_frame(std::uint32_t frame);
    PeerIdentity make_peer_identity();
    // The session builds (online_session.cpp).
    void start_session(bool host_side);
    void build_session(int path);  // 0 host by address, 1 join by address, 2 lobby peer
    void room_line();
    void session_ended(const vfnet::Session::Event& event);
    void match_ended(const tr::line& line, bool stopped_answering);
    void stop(bool keep_record = false, int farewell = 0);
    static tr::line mismatch_line(const std::string& refusal, const std::string& protocol);
    void begin_match(const std::string& peer);
    // Once per frame (online_tick.cpp) and once per field (online_step.cpp).
    void tick(double now);
    void match_figures();

    // The destructor's: the test wrappers, the room link and the link by
    // address, in that order, once the session is gone.
    void release_links();

private:
    friend struct ::OnlineParts;
    Online& o;
    Calls& calls;
};

}  // namespace online_match

// One select step's word toward the target cell: up or down, then the
// shorter way round the columns, on t 0 and 1 of each period; on the cell
// the buttons on t 3 and 4 (button 4 when the pick names none), once a period.
unsigned short steer_word(int row, int column, const online_match::Pick& target, int cols, int t, int period,
                          bool& pressed, std::int32_t& attempts);

// Dotted IPv4 text in 10.x, 192.168.x, 172.16-31.x or 169.254.x.
bool is_private_ipv4(std::string_view text);
// A typed join address: host and port (7700 when none). False with the
// text id in `why` when it is not complete or its port is out of range.
bool parse_join_address(std::string_view text, std::string& host, std::int32_t& port, std::int32_t& why);
