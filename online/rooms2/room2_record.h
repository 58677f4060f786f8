#pragma once
// The record of one public room while the player is in it: the membership,
// the room as the lobby last gave it, and the client's own bookkeeping (the
// link, the socket, the pending operations, the seat). Online holds it as
// Online::Room2; it lives from entering to leaving.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/http/http.h"
#include "net/room_link.h"
#include "online/rooms2/room2_table.h"

// A finished request's outcome, copied out of its fetch.
struct Room2Answer {
    int status = 0;  // 0 when no answer came
    std::string body;
    std::string error;
};

struct Room2Record {
    // One room member as the lobby describes it.
    struct Member {
        std::string name;     // cleaned
        std::string country;  // exactly two characters, or empty
        bool ready = true;
    };
    // One operation sent and not yet seen taken.
    struct PendingOp {
        std::string op;
        std::string body;  // empty, or starting with ","
        std::int32_t n = -1;
        double resend_at = 0;
        std::int32_t sends = 0;
        bool connecting = false;
        bool for_call = false;
    };

    // Membership.
    std::string code;
    std::string mid;
    std::string mkey;  // a credential: never in a log line
    std::string owner_key;
    std::string watch_code;
    bool creating = false;
    bool asked_back = false;
    bool from_watch = false;
    bool back = false;
    std::int32_t enter_state = 0;  // 0 gathering, 1 request out, 2 member
    std::string kept_line;

    // The room.
    std::string room_name;
    bool listed = false;
    std::int32_t ready_ms = 15000;
    bool has_rules = false;
    bool rule_side = false;
    bool rule_change = false;
    bool rule_dural = false;
    bool rule_custom = false;
    bool rule_stage = true;
    std::int32_t rule_max = 0;
    std::int32_t rule_ranking = 2;
    bool lobby_rules_valid = false;
    bool lobby_side = false;
    bool lobby_change = false;
    bool lobby_dural = false;
    bool lobby_stage = false;
    std::int32_t lobby_max = 0;
    std::int32_t lobby_ranking = 0;
    std::string rules_text;

    // The table.
    Member seat_a, seat_b;
    bool has_seat_a = false;
    bool has_seat_b = false;
    std::string phase = "EMPTY";
    bool has_hc = false;
    bool hc = false;
    std::int32_t streak = 0;
    std::string holder;
    std::int32_t match_n = 0;
    std::string last_result, last_why, last_winner;
    bool last_twice = false;
    std::int32_t last_logged_n = -1;
    std::int32_t match_no = -1;
    std::int32_t match_streak = 0;
    std::string match_holder;
    std::string holder_side;
    std::int32_t holder_side_n = -1;
    std::string pair_key;
    std::int32_t pair_changes = 0;
    std::int32_t pair_counted_n = -1;
    std::int32_t pair_changes_seen = -1;
    double watch_at = -1e18;
    double state_at = -1e18;

    // This player and the line.
    std::vector<Member> line;
    std::int32_t line_pos = -1;  // 1.. in line, 0 at the table, -1 not in line
    bool was_in_line = false;
    bool line_moved = false;
    bool watcher = false;
    std::int32_t watchers = 0;
    std::string bar_name;
    std::string you_side;
    bool lobby_ready = true;
    bool ready = true;
    bool has_seat = false;
    std::string seat_role, seat_side, seat_token, seat_as;
    std::string seat_wkey;
    Member peer;
    std::vector<std::string> peer_cands;
    std::string peer_relay;
    std::int32_t seat_n = 0;
    bool has_call = false;
    bool called = false;
    std::int32_t call_pos = 0;
    double call_deadline = 0;

    // Ordering and the view.
    std::int32_t highest_n = -1;
    double last_seq = -1;
    double last_state_at = -1e18;
    bool has_state = false;
    std::string summary;
    std::int32_t view_version = 0;

    // Operations and READY.
    std::vector<PendingOp> pending;
    double ready_changed_at = -1e9;
    double ready_on_at = -1e9;
    bool start_pressed = false;

    // The link and the socket.
    std::unique_ptr<vfnet::RoomLink> link;
    double link_gathered_at = 0;
    bool link_has_relay = false;
    std::shared_ptr<vfnet::http::Socket> socket;
    std::int32_t socket_drops = 0;
    double socket_retry_at = 0;
    double next_ping_at = 0;
    double poll_at = 0;
    double poll_sent_at = 0;
    double last_heard_at = 0;
    double last_poll_sent_at = 0;
    double socket_open_at = 0;
    bool socket_fresh = false;
    std::int32_t socket_fails = 0;
    bool socket_oversize_logged = false;

    // The seat and its match session (filled by the seat step).
    bool seated = false;
    std::string session_token;
    std::string ended_token;
    std::int32_t confirmed_n = -1;
    bool session_ended = false;
    std::string opponent_name;
    bool input_seen = false;
    bool start_seen = false;
    bool loser_start = false;
    std::string staying_side;
    double watch_not_before = 0;
    std::int32_t notice_kind = 0;
    std::string notice_name;
    double notice_until = 0;
    Room2Table table;

    // Rebuilds the change key; view_version rises when it changed.
    void refresh_summary();
};
