#pragma once
// The Rooms 2 client: the room's state, its operations and their answers,
// entering and the kept membership, the poll, the room's link and its
// re-gathering, seats and the table, the match start and result, and
// leaving. It owns its requests in flight, the re-gathering's slots, the
// room2.txt path and its once-per-object log marks; the room record itself
// (online.room2) is read by every part, the menus and the front end. It
// may call the coordinator's operations in Calls (the stop, the session
// start, the end of a match, watching, the lobby's base, requests and
// starts), nothing else.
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

namespace online_rooms2 {

using Fetch = LobbyFetch;
using Job = LobbyJob;
using Room2 = Room2Record;
using PeerIdentity = vfnet::PeerIdentity;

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

// What Client calls outside itself; the online object answers, reaching
// the other parts for it.
class Calls {
public:
    virtual bool accept_protocol(const std::string& text) = 0;
    virtual std::string candidates_body(const std::string& tail) const = 0;
    virtual std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body,
                                         int timeout_ms, std::size_t cap) = 0;
    virtual std::function<void(Job&)> gather(const std::string& base, const std::string& offer) const = 0;
    virtual bool host_code(const OnlineSettings& from, const std::string& code, tr::line& failure) = 0;
    virtual bool join_code(const OnlineSettings& from, const std::string& code, bool again, tr::line& failure) = 0;
    virtual std::string lobby_url(std::string_view path) const = 0;
    virtual void match_ended(const tr::line& line, bool stopped_answering) = 0;
    virtual std::string offer_body() const = 0;
    virtual void publish_watch() = 0;
    virtual bool rematch_ready() = 0;
    virtual void start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country = false) = 0;
    virtual void start_session(bool host_side) = 0;
    virtual void stop(bool keep_record = false, int farewell = 0) = 0;
    virtual bool take_lobby_base(tr::line& error_out) = 0;
    virtual std::string their_name() const = 0;
    virtual void watch(const std::string& code) = 0;

protected:
    ~Calls() = default;
};

// Client's own state: private to it (tests reach it through OnlineParts).
struct State {
    std::string room2_path;
    std::shared_ptr<Job> room2_gather_job;
    std::shared_ptr<Fetch> room2_enter_fetch;
    double room2_enter_sent_at = 0;
    std::vector<Room2Request> room2_requests;
    std::vector<Room2Generation> room2_generations;
    std::vector<SettingsRetry> room2_settings_retries;
    std::int32_t room2_settings_count = 0;
    bool room2_leave_done = false;
    double room2_first_match_ms = -1;
    bool room2_watch_hook_done = false;
    std::string build_text;
    std::string room2_last_description;  // per object: several share a process
    // Scratch of the idle frame, kept so that it allocates nothing.
    vfnet::http::Message room2_message;
    std::vector<unsigned char> room2_datagram;
    double room2_apart_since = 0;
    // The re-gathering's slots: a fresh link, its re-enter request, and
    // whether the lobby took the new addresses.
    std::unique_ptr<vfnet::RoomLink> regather_link;
    std::shared_ptr<Fetch> regather_fetch;
    bool regather_told = false;
    double regather_sent_at = 0;
    std::string room2_seat_wait_logged;      // "seated while the lobby's being told": per object
    std::int32_t room2_older_logged_n = -2;  // "a state from before this seat": per object
    std::string room2_bad_token_logged;
};

class Client : private State {
public:
    Client(Online& online, Calls& coordinator, std::string room2_file) : o(online), calls(coordinator) {
        room2_path = std::move(room2_file);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void room2_poll();
    // The poll's steps (room2_poll.cpp, room2_answers.cpp); false: the room ended.
    void room2_gather_step();
    bool room2_socket_step();
    void room2_close_socket(int status, const std::string& wording);
    void room2_http_poll_step();
    void room2_send_op(const std::string& op, const std::string& body, bool keep, std::int32_t n);
    void room2_lobby_error(const std::string& op, const std::string& error);
    void room2_set_ready(bool on, const std::string& away_body);
    bool room2_start_pressed();
    void room2_line_op(bool join);
    void room2_post_settings(const std::string& op, const std::string& body, std::int32_t attempt);
    void room2_test_step();
    // The front end's pass number: OMBREL_ROOM2_WATCH's press of WATCH.
    void room2_test_watch(std::uint64_t pass);
    void room2_regather_failed(const std::string& reason);
    void room2_regather();
    void room2_log(std::string_view text) const;
    void room2_take_state(const json::value& state, double sent_at);
    std::string room2_description() const;
    void room2_apply_state(const json::value& state);
    void room2_drop_record();
    void room2_leave();
    void room2_out_of_room(const std::string& why);
    Room2GameView room2_game_view() const;
    std::string room2_next_name() const;
    void room2_match_step();
    std::string room2_member_body(const std::string& extra) const;
    bool room2_enter(const OnlineSettings& from, const std::string& code, bool create, tr::line& error_out);
    bool room2_join_code(const OnlineSettings& from, const std::string& typed, tr::line& error_out, bool from_watch);
    std::string room2_enter_body();
    // The full offer (candidates_body) naming link's addresses, with tail.
    std::string room2_link_body(std::unique_ptr<vfnet::RoomLink>& link, const std::string& tail);
    void room2_enter_answer(const Room2Answer& answer);
    bool room2_peek(const std::string& code, tr::line& error_out);
    bool room2_socket_message(const json::value& message);
    bool room2_handle_requests();
    bool room2_request_answer(const Room2Request& request, const Room2Answer& answer);
    void room2_resend_step();
    void room2_shown_ready_step();
    void room2_session_ended(const vfnet::Session::Event& event);
    void room2_seat_step();
    // The table (room2_seat.cpp, room2_ended.cpp, room2_match.cpp).
    void room2_take_seat();
    bool room2_wait_holder();
    bool room2_board_finishing();
    void room2_back_in_line(bool lost);
    bool room2_at_table() const;
    bool room2_poll_due();
    void room2_card_snapshot();
    static std::int32_t room2_card_streak(int mode, const Room2* p, bool side_b);
    void room2_save_place();

private:
    friend struct ::OnlineParts;
    Online& o;
    Calls& calls;
};

}  // namespace online_rooms2

// "" for 0, "1 WIN", "{n} WINS IN A ROW".
std::string room2_streak_text(std::int32_t n);
