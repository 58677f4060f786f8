#pragma once
// Online: the one object of online play. The front end builds it once after
// the board and keeps it for the whole run; every online operation is a
// member. It is a coordinator: four parts own their state and carry the
// operations out (the v1 lobby conversation in online/lobby/, the match
// runner in online/match/, the Rooms 2 client in online/rooms2/, spectating
// in online/watch/); what the parts, the overlay, the menus and the front
// end share stays here as public members, and a part reaches another only
// through the hub, the coordinator's answer to each part's Calls. Main
// thread only: worker threads get copies and report through shared records
// (online/lobby/lobby_requests.h).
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
#include "net/clock.h"
#include "net/watch/live_stream.h"
#include "net/watch/pace.h"
#include "net/watch/watching.h"
#include "online/online_text.h"
#include "online/rooms2/room2_record.h"
#include "online/lobby/lobby.h"
#include "online/match/match.h"
#include "online/rooms2/rooms2.h"
#include "online/watch/watch.h"
#include "ui/tr.h"

namespace json {
struct value;
}

struct OnlineParts;

namespace naomi2 {
class Board;
}

inline constexpr const char* online_protocol_tag = "vf4-online-27";

// The values of Online::mode.
namespace online_mode {
enum : std::int32_t { idle = 0, hosting = 1, joining = 2, in_match = 3, watching = 4 };
}
// The values of Online::lobby_phase (and of error_phase, which keeps the
// phase an error came in): the lobby conversation's steps.
namespace lobby_phases {
enum : std::int32_t { none = 0, gathering = 1, opening = 2, room_open = 3, joining = 4, searching = 5, peer_given = 6 };
}
// The values of Online::browse_state: the lobby's room list.
namespace browse_states {
enum : std::int32_t { never = -1, asked = 0, listed = 1, failed = 2, no_list = 3, no_lobby = 4 };
}
// The kinds of Online::messages: what the main loop's glue does with each.
namespace online_message {
enum : std::int32_t {
    match_began = 0,  // the start actions and the players' banner
    match_ended = 1,  // how a match (or hosting on a port) ended
    failure = 2,
    room_notice = 3,  // a toast while in a Rooms 2 room
    watch_began = 4,  // the start actions and the watching banner
    log_only = 5,
    toast = 6,
    page_toast = 7,  // a toast, then the online page
};
}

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
    using RoundEntry = online_match::RoundEntry;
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
    using StatsBase = online_match::StatsBase;
    using Job = LobbyJob;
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

    std::unique_ptr<vfnet::RoomLink> room_link;
    std::unique_ptr<vfnet::Session> session;

    std::int32_t mode = online_mode::idle;
    std::int32_t lobby_phase = 0;
    bool is_host = false;
    bool auto_delay = true;
    bool auto_delay_logged = false;
    bool lobby_matched = false;
    std::int32_t port = 0;
    std::string host_address;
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
    std::uint64_t lobby_session_id = 0;

    std::string watch_code;
    std::string watch_key;

    std::int32_t queue_position = 0;
    std::int32_t queue_size = 0;
    // The STUN server's host name the gather job looks up (port 3478);
    // empty: no STUN. The build's choice unless a test sets it.
    std::string stun_name = default_stun_name();
    // The room WebSocket (lobby/room_socket.cpp).
    bool room_socket_off = false;
    std::int32_t room_socket_closes = 0;
    double room_socket_retry_ms = 0;
    // The count's clock: the steady clock in ms unless a test replaces it.
    std::function<double()> count_clock;

    std::vector<RoomRow> browse_rows;
    std::int32_t browse_state = browse_states::never;
    std::int32_t browse_changes = 0;
    bool browse_watch = false;
    std::string browse_you;

    std::unique_ptr<Room2Record> room2;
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

    // The tick.
    bool ping_check = false;
    bool local_network_hint = false;
    std::int32_t random_retries = 0;
    double make_way_ms = 0;
    vfnet::Session::AutoDelay auto_delay_state;
    double room_alive_ms = 0;
    bool room_persists = false;
    std::int32_t watch_count = -1;
    double watch_count_next_ms = 0;
    // Quick-match opponents not to be paired with again for a while: the
    // tick adds them, the random request names them.
    using Avoid = online_match::Avoid;
    std::vector<Avoid> avoid;

    // Publishing the match for watchers (online_publish.cpp).
    vfnet::watch::Publication watch_publish;
    vfnet::watch::Snapper watch_snapper;
    // Snapshots for late watchers: the part requests and what was logged.
    using SnapPost = ::SnapPost;
    // push_poll's part answers, parts out, let-go and sent lines.
    void snapshot_parts_poll();
    void publish_watch();
    void push_poll();
    bool take_quota_answer(const vfnet::watch::PushAnswer& answer);

    // Watching a match (online_watch.cpp), mode 4.
    vfnet::watch::Watching watching;
    std::unique_ptr<vfnet::watch::Viewer> viewer;
    vfnet::watch::MatchInfo watch_info;
    std::string watch_target;
    // The snapshot shortcut of a late watcher.
    using SnapGet = ::SnapGet;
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
    // In the current language.
    std::string watch_status() const;
    bool watch_live() const;

    // The per-field step.
    vf4net::RoundTracker live_rounds;
    vf4net::RoundTracker confirmed_rounds;
    bool both_joined = false;
    bool confirmed_both_joined = false;
    std::int32_t rounds_to_win = 0;
    std::int32_t match_winner = -1;
    bool match_armed = false;
    std::uint8_t remaining = 3;

    using Pick = online_match::Pick;
    std::int32_t select_phase = 0;
    std::uint64_t select_start = 0;
    Pick last_pick, keep_pick;
    bool won_last = false;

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
    void take_settings(const OnlineSettings& from) { settings = from; }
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

    // Once per frame (online_tick.cpp) and once per field (online_step.cpp).
    void tick(double now);
    void begin_match(const std::string& peer);
    static tr::line mismatch_line(const std::string& refusal, const std::string& protocol);
    bool step(unsigned short word);
    void note_frame(std::uint32_t frame);
    void match_ended(const tr::line& line, bool stopped_answering);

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

    // Codes and names shown.
    static std::string normalise_code(std::string_view text) { return ::normalise_code(text); }
    static std::string country_code(std::string_view text) { return ::country_code(text); }
    std::string room_code_text() const { return code_text(room_code); }
    std::string watch_code_text() const { return code_text(watch_code); }
    std::string their_name() const;

    // Log lines: "online: " and the text with addresses hidden; log_direct
    // writes a whole line as it stands.
    void online_log(std::string_view text) const { log_direct("online: " + redact_addresses(text)); }
    void log_direct(std::string_view line) const {
        if (log_sink)
            log_sink(std::string(line));
    }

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
    using Room2Request = online_rooms2::Room2Request;
    using SettingsRetry = online_rooms2::SettingsRetry;
    using Room2Generation = online_rooms2::Room2Generation;
    std::string room2_retry_code;
    std::string room2_test_key;
    std::int32_t room2_leave_at = 0;  // OMBREL_ROOM2_LEAVE_AT: the field of the first match
    bool room2_watch_hook = false;  // OMBREL_ROOM2_WATCH: watch the table once from the line

    void room2_poll();
    void room2_session_ended(const vfnet::Session::Event& event);
    void room2_leave();
    void room2_out_of_room(const std::string& why);
    bool room2_socket_message(const json::value& message);
    bool room2_request_answer(const Room2Request& request, const Room2Answer& answer);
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
    std::string room2_enter_body();
    void room2_save_place();
    void room2_enter_answer(const Room2Answer& answer);
    void room2_take_state(const json::value& state, double sent_at);
    void room2_apply_state(const json::value& state);
    void room2_seat_step();
    // The table (room2_seat.cpp, room2_ended.cpp, room2_match.cpp).
    void room2_take_seat();
    void room2_back_in_line(bool lost);
    bool room2_wait_holder();
    bool room2_board_finishing();
    void room2_match_step();
    std::string room2_next_name() const;
    Room2GameView room2_game_view() const;
    static std::int32_t room2_card_streak(int mode, const Room2* p, bool side_b);
    void room2_regather();
    void room2_regather_failed(const std::string& reason);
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

private:
    friend struct OnlineParts;
    struct Hub;
    // Built before the parts, which keep a reference to it.
    std::unique_ptr<Hub> hub;
    // The parts: each owns its state; they reach one another through the hub.
    online_lobby::Lobby lobby_part;
    online_match::Runner match_part;
    online_rooms2::Client rooms2_part;
    online_watch::Spectating watch_part;
};

// The Rooms 2 test start hooks (OMBREL_ROOM2_CREATE, OMBREL_ROOM2_ENTER,
// with OMBREL_ROOM2_READY and OMBREL_ROOM2_LEAVE_AT): whether one is set,
// and the start it names, logged "online: (test) ..."; false when none is.
bool room2_test_hooks_set();
bool room2_test_start(Online& online, const OnlineSettings& settings);

// "" names the player from the profile instead.
inline std::string player_name_or_default(const Online& online, const std::string& typed) {
    if (!normalise_player_name(typed).empty())
        return typed;
    return normalise_player_name(online.profile_name);
}

// The lobby's test start hooks (OMBREL_RANDOM, OMBREL_HOST_CODE,
// OMBREL_JOIN_CODE): whether one is set, and the start it names, logged
// "online: (test) ..."; false when none is set.
bool lobby_test_hooks_set();
bool lobby_test_start(Online& online, const OnlineSettings& settings);
