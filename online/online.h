#pragma once
// Online: the one object of online play. The front end builds it once after
// the board and keeps it for the whole run; every online operation is a
// member. Main thread only: worker threads get copies and report through
// shared records (online/lobby_requests.h).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/json/json.h"
#include "app/settings/settings.h"
#include "game/vf4.h"
#include "net/vf4/probes.h"
#include "net/vf4/adapter.h"
#include "net/http/http.h"
#include "net/link.h"
#include "net/room_link.h"
#include "net/session.h"
#include "online/lobby/lobby_requests.h"
#include "online/lobby/room_row.h"
#include "online/lobby/watch_posts.h"
#include "online/lobby/snap_posts.h"
#include "net/clock.h"
#include "net/watch/live_stream.h"
#include "net/watch/pace.h"
#include "net/watch/watching.h"
#include "online/rooms2/room2_record.h"
#include "ui/tr.h"

namespace json {
struct value;
}

struct HttpAnswer {
    int status = 0;
    std::string body;
};
// A lobby answer as a job reports it.
struct HttpAnswerOut {
    int status = 0;
    std::string body;
    std::string error;
};

// The build's STUN host name (QV_DEFAULT_STUN); empty for none.
std::string default_stun_name();

namespace naomi2 {
class Board;
}

inline constexpr const char* online_protocol_tag = "vf4-online-27";

// "" for 0, "1 WIN", "{n} WINS IN A ROW".
std::string room2_streak_text(std::int32_t n);

class Online {
public:
    // Must stay first: a pointer to the object serves as the session's game.
    vf4net::Adapter adapter;

    // game, version (the protocol tag), rom (the game files' hash), name and
    // identity; the session takes it as it stands.
    using PeerIdentity = vfnet::PeerIdentity;
    // How the last match ended; the match-over screens and the play-again
    // paths read it. The default tells of no match.
    struct LastMatch {
        bool valid = false;
        bool was_host = false;
        bool via_lobby = false;
        bool stopped_answering = false;
        bool quick_match = false;
        bool relayed = false;
        tr::line line;
        std::string their_name;
        std::string room_code;
        std::string peer_address;
        std::int32_t seconds = 0;
        std::int32_t ping_ms = 0;
        std::int32_t wins[2] = {};
        std::string countries[2];
        bool watched = false;
        std::string watched_names[2];
        std::string watched_code;
    };
    // One address the host screen shows.
    struct LocalAddress {
        std::string address;
        std::string interface;
        bool is_virtual = false;
    };
    // The per-field step's round log: one entry per frame run.
    struct RoundEntry {
        std::uint32_t frame = 0xFFFFFFFF;
        std::uint8_t p1_rounds = 0;
        std::uint8_t p2_rounds = 0;
        std::uint8_t flags = 0;
    };
    // What the step and its frame hook read of the running game; the board's
    // readers unless a test scripts them.
    struct GameProbes {
        std::function<bool(naomi2::Vf4MatchState&)> match_state;
        std::function<bool(naomi2::Vf4RoundState&)> round_state;
        std::function<bool(naomi2::GameSettings&)> settings;
    };
    // Turns a typed host and port into a numeric address and port; false
    // when the name does not resolve.
    using Resolver = std::function<bool(const std::string& host, std::uint16_t port, bool dual_stack,
                                        std::string& numeric, std::uint16_t& numeric_port)>;
    // The session's counters at the last statistics line.
    struct StatsBase {
        std::uint64_t rollbacks = 0, frames_rerun = 0, stalls = 0, sync_waits = 0, steps = 0;
        double save_ms = 0, advance_ms = 0, rerun_ms = 0, check_ms = 0;
    };
    struct Job {
        std::atomic<bool> done{false};
        int status = 0;
        std::string body;
        std::string error;
        std::string stun_server;
        std::string relay_address;
        std::string relay_user;
        std::string relay_credential;
        std::string country;
    };
    using Fetch = LobbyFetch;
    using RoomRow = ::RoomRow;
    struct Message {
        std::int32_t kind = 0;
        tr::line line;
    };

    PeerIdentity local;
    std::string profile_name;
    std::string game_title;
    std::string session_protocol;
    double room2_regather_ms = 18000000;
    naomi2::Board* board = nullptr;

    std::unique_ptr<vfnet::Link> direct_link;
    std::unique_ptr<vfnet::RoomLink> room_link;
    std::unique_ptr<vfnet::Link> lag_link;
    std::unique_ptr<vfnet::Link> drop_link;
    std::unique_ptr<vfnet::Session> session;

    std::int32_t mode = 0;  // 0 idle, 1 hosting, 2 joining, 3 in a match, 4 watching
    std::int32_t lobby_phase = 0;
    bool is_host = false;
    bool auto_delay = true;
    bool auto_delay_logged = false;
    bool lobby_matched = false;
    std::int32_t port = 0;
    std::string host_address;
    std::string peer_address;
    std::vector<LocalAddress> local_addresses;

    double now_ms = 0;
    double stats_ms = 0;
    double match_start_ms = 0;

    LastMatch last_match;
    tr::line error;
    std::int32_t error_phase = 0;
    tr::line notice;

    std::int32_t start_kind = 0;
    bool quick_match = false;
    std::string own_country;
    std::string their_country;
    std::string wanted_code;
    std::string key_code;
    std::string want_key;
    std::string listed_name;
    double join_wait_until_ms = 0;
    std::string rematch_peer_name;
    std::string random_ticket;
    std::int32_t pool_players = 0;
    std::deque<Message> messages;

    OnlineSettings settings;
    std::int32_t attempt = 0;

    std::shared_ptr<Job> job;
    std::string lobby_base;
    std::string room_code;
    std::string room_key;
    std::string peer_name;
    std::shared_ptr<vfnet::http::Socket> room_socket;
    std::string room_socket_room;
    std::uint64_t lobby_session_id = 0;

    std::string watch_code;
    std::string watch_key;

    // The lobby conversation (lobby/lobby_poll.cpp).
    bool host_retry_armed = false;
    std::int32_t queue_position = 0;
    std::int32_t queue_size = 0;
    double next_poll_ms = 0;
    std::int32_t lobby_failures = 0;
    double phase_start_ms = 0;
    std::string relay_address;
    std::string relay_user;
    std::string relay_credential;  // in memory only, never logged
    std::string stun_server;
    std::int32_t relay_retries = 0;
    // The STUN server's host name the gather job looks up (port 3478);
    // empty: no STUN. The build's choice unless a test sets it.
    std::string stun_name = default_stun_name();
    // The room WebSocket (lobby/room_socket.cpp).
    bool room_socket_off = false;
    std::int32_t room_socket_closes = 0;
    double room_socket_retry_ms = 0;
    double room_socket_start_ms = 0;
    // The random pool's count (lobby/lobby_offer.cpp); the request's thread
    // holds its own references.
    std::shared_ptr<std::atomic<std::int32_t>> random_count_state =
        std::make_shared<std::atomic<std::int32_t>>(-1);
    std::shared_ptr<std::atomic<bool>> random_count_busy = std::make_shared<std::atomic<bool>>(false);
    double random_count_at_ms = -1e18;
    // The count's clock: the steady clock in ms unless a test replaces it.
    std::function<double()> count_clock;

    // The room list (browse_poll).
    std::shared_ptr<Fetch> browse_fetch;
    std::vector<RoomRow> browse_rows;
    double browse_last_ms = -1e18;
    std::int32_t browse_state = -1;  // -1 never, 0 asked, 1 list, 2 failed, 3 no list, 4 no lobby
    std::int32_t browse_changes = 0;
    std::int32_t browse_failures = 0;
    bool browse_watch = false;
    std::string browse_you;

    std::unique_ptr<Room2Record> room2;
    std::string room2_path;
    std::shared_ptr<Fetch> peek_fetch;
    std::string peek_code;

    // Where this object's log lines go (standard error unless replaced).
    std::function<void(const std::string&)> log_sink;

    // Seams, defaults unchanged: the session's game, the game probes, the
    // host's boot block (host_boot_block on the board when empty) and the
    // name resolution of a join (the system's when empty).
    vfnet::Game* game = &adapter;
    GameProbes probes;
    std::function<std::vector<std::uint8_t>()> boot_block_source;
    Resolver resolver;

    // Values that would be process-wide with one object: kept per object so
    // that several share a process.
    std::uint16_t previous_word = 0;
    bool start_edge = false;
    std::int32_t drop_sessions_left = -1;
    std::int32_t desync_sessions = 0;

    // The tick.
    bool ping_check = false;
    double ping_check_ms = 0;
    std::string connect_text;
    bool direct_watch = false;
    bool relay_watch = false;
    bool local_network_hint = false;
    std::int32_t random_retries = 0;
    std::shared_ptr<Fetch> hold_fetch;
    double hold_next_ms = 0;
    double decided_ms = 0;
    double hold_sent_decided_ms = 0;
    double make_way_ms = 0;
    std::int32_t line_count = -2;
    StatsBase stats_base;
    std::int32_t rounds_seen = 0;
    std::int32_t rounds_changed_frame = 0;
    vfnet::Session::AutoDelay auto_delay_state;
    double room_alive_ms = 0;
    bool room_persists = false;
    std::int32_t watch_count = -1;
    double watch_count_next_ms = 0;
    struct Avoid {
        std::string code;
        double at_ms = 0;
    };
    std::vector<Avoid> avoid;

    // Publishing the match for watchers (online_publish.cpp).
    vfnet::watch::Publication watch_publish;
    WatchPost watch_posts[2];
    std::shared_ptr<vfnet::http::Socket> watch_feed;
    bool watch_feed_off = false;
    bool watch_feed_waiting = false;
    double watch_feed_sent_ms = 0;
    vfnet::watch::Payload watch_feed_payload;
    std::shared_ptr<Fetch> watch_count_fetch;
    vfnet::watch::Snapper watch_snapper;
    // Snapshots for late watchers: the part requests and what was logged.
    using SnapPost = ::SnapPost;
    SnapPost snapshot_slots[2];
    std::int32_t logged_sent = 0, logged_let_go = 0, logged_let_go_pace = 0;
    // push_poll's part answers, parts out, let-go and sent lines.
    void snapshot_parts_poll();
    void publish_watch();
    void push_poll();
    // After each field of a published match: the inputs, hashes and score.
    void publish_step();
    // Reads one push answer; true after a quota answer (push_poll returns).
    bool take_watch_answer(const vfnet::watch::Payload& sent, double sent_ms, const std::string& text,
                           bool round_trip, bool& accepted);
    bool take_quota_answer(const vfnet::watch::PushAnswer& answer);
    // The match's end: the pushes in flight given up, then the final push.
    void end_publishing();
    // Online::stop's part: defaults, slots and feed let go.
    void stop_publishing();

    // Watching a match (online_watch.cpp), mode 4.
    vfnet::watch::Watching watching;
    std::unique_ptr<vfnet::watch::Viewer> viewer;
    vfnet::watch::Pace watch_pace{[] { return vfnet::steady_ms(); }};
    vfnet::watch::MatchInfo watch_info;
    std::string watcher_id;
    std::string watch_target;
    std::shared_ptr<Fetch> seen_fetch;
    std::shared_ptr<Fetch> frames_fetch;
    std::string frames_kind;
    std::shared_ptr<vfnet::http::Socket> watch_socket;
    double watch_ws_data_ms = 0;
    std::shared_ptr<vfnet::watch::LiveStream> stream;
    // The snapshot shortcut of a late watcher.
    using SnapGet = ::SnapGet;
    std::shared_ptr<Fetch> snap_fetch;
    std::shared_ptr<SnapGet> snap_get;
    std::int32_t snap_state = 0;  // 0 not asked, 1 asked, 2 downloading, 3 settled, 4 pending
    double snap_asked_ms = 0;
    double snap_next_ms = 0;
    std::int32_t snap_frame = -1;
    bool snap_off = false;
    void get_snapshot(const std::string& path, std::int64_t frame);
    // watch_poll's asking steps; false when the watch went on without them.
    void snapshot_poll();
    void watch(const std::string& code);
    void watch_poll();
    // The pace in the per-field step while watching: true when it ran a frame.
    bool watch_step();
    void watch_failed(const tr::line& line);
    bool load_watch_start(const vfnet::watch::StartInfo& record, tr::line& error_out);
    void release_stream_on_thread();
    vfnet::watch::RoomWatch room_watch;  // the room rules' progress (Rooms 2)
    tr::line watch_status_line() const;  // empty unless watching
    // In the current language.
    std::string watch_status() const;
    bool watch_live() const;
    // Online::stop's part.
    void stop_watching();

    // The per-field step.
    vf4net::RoundTracker live_rounds;
    vf4net::RoundTracker confirmed_rounds;
    std::vector<RoundEntry> round_log = std::vector<RoundEntry>(1024);
    std::uint32_t next_confirm = 0;
    bool both_joined = false;
    bool confirmed_both_joined = false;
    std::int32_t rounds_to_win = 0;
    std::int32_t match_winner = -1;
    bool match_armed = false;
    bool match_draw = false;
    std::uint8_t last_in = 0;
    std::uint8_t last_joined = 0;
    std::uint8_t remaining = 3;
    std::uint64_t left_at[2] = {~0ull, ~0ull};

    // Start presses and rematch readiness (online_start.cpp); per player.
    std::uint64_t start_scan[2] = {};
    std::uint8_t start_seen[2] = {};
    std::uint64_t rejoin_scan[2] = {~0ull, ~0ull};
    std::uint8_t rejoin_pressed[2] = {};
    std::uint64_t rejoin_frame[2] = {};
    std::uint8_t rejoin_taken[2] = {};
    std::uint64_t seen_at[2] = {};

    // The Rooms 2 rules in the step (online_seat.cpp).
    struct Pick {
        std::int32_t row = -1;
        std::int32_t column = -1;
        std::uint16_t buttons = 0;  // bits 0-2 the buttons, bit 8 Start
        std::int32_t fighter = -1;
    };
    bool lost_last = false;
    std::int32_t rematch_hold = 0;
    std::int32_t start_repeat = 0;
    std::uint8_t seen_in = 0;
    std::uint32_t auto_start_count = 0;
    std::uint32_t logged_game_state = 0xFFFFFFFF;
    std::int32_t alone_frames = 0;
    std::int32_t select_phase = 0;
    std::uint64_t select_start = 0;
    std::uint32_t select_count = 0;
    Pick pick, last_pick, keep_pick;
    bool won_last = false;
    bool pick_recording = false, pick_keeping = false, pick_pressed = false;
    std::int32_t pick_attempts = 0;
    std::uint16_t last_word = 0;

    // What the overlay keeps of the statistics (online_overlay.cpp).
    double stall_total_ms = 0;
    double stall_sample_ms = -1;
    double stall_rate = 0;
    std::int32_t behind_raw = 0;
    double behind_since_ms = -1;
    std::int32_t behind_shown = 0;
    double behind_clear_ms = -1;
    double stats_shown_ms = 0;


    explicit Online(naomi2::Board* b = nullptr, std::string room2_file = {});
    ~Online();
    Online(const Online&) = delete;
    Online& operator=(const Online&) = delete;

    // Start operations' common head; `kind` goes into start_kind. The lobby
    // starts keep own_country.
    void start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country = false);
    void take_settings(const OnlineSettings& from);
    void reset_room_state();
    void stop(bool keep_record = false, int farewell = 0);
    void shutdown();

    // Matches by address (online_address.cpp).
    bool host(const OnlineSettings& from, tr::line& error_out);
    bool join(const OnlineSettings& from, tr::line& error_out);
    bool open_host_session(tr::line& error_out);
    bool accept_protocol(const std::string& text);
    vfnet::Link* wrap_test_links(vfnet::Link* link);

    // The session builds (online_session.cpp).
    void start_session(bool host_side);
    PeerIdentity make_peer_identity();
    void build_session(int path);  // 0 host by address, 1 join by address, 2 lobby peer

    // Once per frame (online_tick.cpp) and once per field (online_step.cpp).
    void tick(double now);
    void begin_match(const std::string& peer);
    static tr::line mismatch_line(const std::string& refusal, const std::string& protocol);
    bool step(unsigned short word);
    void note_frame(std::uint32_t frame);
    void match_ended(const tr::line& line, bool stopped_answering);
    void session_ended(const vfnet::Session::Event& event);
    void room_line();
    void match_figures();

    // Matches through the lobby: the starts (lobby/lobby_start.cpp); true
    // when the attempt is under way, else `failure` says why.
    bool find_random(const OnlineSettings& from, tr::line& failure);
    bool host_code(const OnlineSettings& from, const std::string& code, tr::line& failure);
    bool join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure);
    bool watch_code_start(const OnlineSettings& from, const std::string& code, tr::line& failure);
    // The hosted room's end and renewal, and going back to the pool.
    void close_room();
    void host_again(const tr::line& why);
    void search_again(const tr::line& why);
    void restart_search();
    // Offers and the gather job (lobby/lobby_offer.cpp).
    std::string offer_body() const;
    std::string candidates_body(const std::string& tail) const;
    std::function<void(Job&)> gather(const std::string& base, const std::string& offer) const;
    std::int32_t random_count(const OnlineSettings& from);
    // The conversation, one step per frame (lobby/lobby_poll.cpp), its two
    // endings and the host's room socket (lobby/lobby_found.cpp).
    void room_poll();
    void take_found_room(const json::value& answer);
    void room_failed(const tr::line& line);
    bool room_socket_poll(HttpAnswerOut& answer);
    // Stop's farewells to the lobby: the pool's ticket and a running job.
    void lobby_farewells();

    // Codes and names shown.
    static std::string normalise_code(std::string_view text);
    static std::string country_code(std::string_view text);
    std::string room_code_text() const;
    std::string watch_code_text() const;
    std::string their_name() const;

    // Log lines: "online: " and the text with addresses hidden; log_direct
    // writes a whole line as it stands.
    void online_log(std::string_view text) const;
    void log_direct(std::string_view line) const;

    // Lobby requests (lobby_base, checks and machinery).
    std::string lobby_url(std::string_view path) const;
    bool take_lobby_base(tr::line& error_out);
    void start_job(std::function<void(Job&)> fn);
    std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body,
                                 int timeout_ms, std::size_t cap);
    void release_room_socket();

    // The lobby's room list, at most every 15 s unless forced.
    const std::vector<RoomRow>& browse_poll(const OnlineSettings& from, bool force);

    // Rooms 2 (online/rooms2/), idle while room2 is null.
    using Room2 = Room2Record;
    // One Rooms 2 HTTP request in flight.
    struct Room2Request {
        std::string op;
        std::shared_ptr<Fetch> fetch;
        double sent_at = 0;
        std::string body;  // a settings request's, for a re-post
        std::int32_t attempt = 0;
        std::int32_t generation = 0;
    };
    struct SettingsRetry {
        std::string op;
        std::string body;
        std::int32_t generation = 0;
        std::int32_t attempt = 0;
        double due_at = 0;
    };
    struct Room2Generation {
        std::string op;
        std::int32_t generation = 0;
    };
    std::shared_ptr<Job> room2_gather_job;
    std::shared_ptr<Fetch> room2_enter_fetch;
    double room2_enter_sent_at = 0;
    std::vector<Room2Request> room2_requests;
    std::vector<Room2Generation> room2_generations;
    std::vector<SettingsRetry> room2_settings_retries;
    std::int32_t room2_settings_count = 0;
    std::string room2_retry_code;
    std::string room2_test_key;
    std::int32_t room2_leave_at = 0;  // OMBREL_ROOM2_LEAVE_AT: the field of the first match
    bool room2_leave_done = false;
    double room2_first_match_ms = -1;
    bool room2_watch_hook = false;  // OMBREL_ROOM2_WATCH: watch the table once from the line
    bool room2_watch_hook_done = false;
    std::string build_text;
    std::string room2_last_description;  // per object: several share a process
    // Scratch of the idle frame, kept so that it allocates nothing.
    vfnet::http::Message room2_message;
    std::vector<unsigned char> room2_datagram;

    void room2_poll();
    void room2_session_ended(const vfnet::Session::Event& event);
    void room2_leave();
    void room2_out_of_room(const std::string& why);
    void room2_drop_record();
    // The poll's steps (room2_poll.cpp, room2_answers.cpp); false: the room ended.
    void room2_gather_step();
    bool room2_socket_step();
    void room2_close_socket(int status, const std::string& wording);
    void room2_http_poll_step();
    bool room2_socket_message(const json::value& message);
    bool room2_handle_requests();
    bool room2_request_answer(const Room2Request& request, const Room2Answer& answer);
    void room2_resend_step();
    void room2_shown_ready_step();
    void room2_test_step();
    // The front end's pass number: OMBREL_ROOM2_WATCH's press of WATCH.
    void room2_test_watch(std::uint64_t pass);
    void room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n);
    bool room2_at_table() const;
    bool room2_poll_due();
    bool room2_start_pressed();
    void room2_set_ready(bool on, const std::string& away_body);
    void room2_line_op(bool join);
    void room2_lobby_error(const std::string& op, const std::string& error);
    void room2_post_settings(const std::string& op, const std::string& body, std::int32_t attempt);
    bool room2_enter(const OnlineSettings& from, const std::string& code, bool create, tr::line& error_out);
    bool room2_join_code(const OnlineSettings& from, const std::string& typed, tr::line& error_out,
                         bool from_watch);
    std::string room2_member_body(const std::string& extra) const;
    // The full offer (candidates_body) naming link's addresses, with tail.
    std::string room2_link_body(std::unique_ptr<vfnet::RoomLink>& link, const std::string& tail);
    std::string room2_enter_body();
    bool room2_peek(const std::string& code, tr::line& error_out);
    void room2_save_place();
    void room2_enter_answer(const Room2Answer& answer);
    void room2_take_state(const json::value& state, double sent_at);
    void room2_apply_state(const json::value& state);
    std::string room2_description() const;
    void room2_seat_step();
    // The table (room2_seat.cpp, room2_ended.cpp, room2_match.cpp).
    void room2_take_seat();
    void room2_back_in_line(bool lost);
    bool room2_wait_holder();
    bool room2_board_finishing();
    void room2_match_step();
    void room2_card_snapshot();
    std::string room2_next_name() const;
    Room2GameView room2_game_view() const;
    static std::int32_t room2_card_streak(int mode, const Room2* p, bool side_b);
    double room2_apart_since = 0;
    // The re-gathering's slots: a fresh link, its re-enter request, and
    // whether the lobby took the new addresses.
    std::unique_ptr<vfnet::RoomLink> regather_link;
    std::shared_ptr<Fetch> regather_fetch;
    bool regather_told = false;
    double regather_sent_at = 0;
    void room2_regather();
    void room2_regather_failed(const std::string& reason);
    std::string room2_seat_wait_logged;   // "seated while the lobby's being told": per object
    std::int32_t room2_older_logged_n = -2;  // "a state from before this seat": per object
    std::string room2_bad_token_logged;
    void room2_log(std::string_view text) const;
    // The status line in the current language; empty when there is nothing to say.
    std::string status_text() const;
    // The next player in the room's line into the statistics record.
    void room2_next_label();
    // 0 nothing awaited, 1 this side's Start, 2 the other's, 3 this side's
    // rematch Start, 4 the other's.
    int start_pressed();
    bool rematch_ready();
    // The seat rules on the word before the session frame, and the seat's
    // bookkeeping after a frame.
    unsigned short seat_rules(unsigned short word);
    void seat_after_frame();
};

// The Rooms 2 test start hooks (OMBREL_ROOM2_CREATE, OMBREL_ROOM2_ENTER,
// with OMBREL_ROOM2_READY and OMBREL_ROOM2_LEAVE_AT): whether one is set,
// and the start it names, logged "online: (test) ..."; false when none is.
bool room2_test_hooks_set();
bool room2_test_start(Online& online, const OnlineSettings& settings);

// One select step's word toward the target cell: up or down, then the
// shorter way round the columns, on t 0 and 1 of each period; on the cell
// the buttons on t 3 and 4 (button 4 when the pick names none), once a period.
unsigned short steer_word(int row, int column, const Online::Pick& target, int cols, int t, int period, bool& pressed,
                          std::int32_t& attempts);

// Dotted IPv4 text in 10.x, 192.168.x, 172.16-31.x or 169.254.x.
bool is_private_ipv4(std::string_view text);
// A typed join address: host and port (7700 when none). False with the
// text id in `why` when it is not complete or its port is out of range.
bool parse_join_address(std::string_view text, std::string& host, std::int32_t& port, std::int32_t& why);

// "" names the player from the profile instead.
std::string player_name_or_default(const Online& online, const std::string& typed);

// The lobby base: VF_LOBBY when set, else the built-in endpoint; no trailing "/".
std::string lobby_base_url();
bool is_local_lobby_url(std::string_view url);
// The base an attempt uses: settings' lobby, else lobby_base_url.
std::string lobby_base_for(const OnlineSettings& settings);
// False with the text id in error_out when the base cannot be used.
bool check_lobby_base(const std::string& base, tr::line& error_out);

// The message for a refused lobby request about room `code`.
tr::line lobby_error_line(const HttpAnswer& answer, const std::string& code, const std::string& our_protocol,
                          const std::string& our_game);

// The private test of an offered candidate: 10.x, 172.16-31.x, 192.168.x,
// 169.254.x, and bracketed fc, fd and fe addresses.
bool is_private_candidate(std::string_view text);
// 32 hexadecimal digits.
bool is_watch_key(std::string_view text);
// The string elements of an array, in order; nothing for anything else.
std::vector<std::string> json_strings(const json::value& v);
// A lobby token's leading hexadecimal digits (at most 16) as a number.
std::uint64_t token_value(std::string_view text);

// The lobby's test start hooks (OMBREL_RANDOM, OMBREL_HOST_CODE,
// OMBREL_JOIN_CODE): whether one is set, and the start it names, logged
// "online: (test) ..."; false when none is set.
bool lobby_test_hooks_set();
bool lobby_test_start(Online& online, const OnlineSettings& settings);
