#pragma once
// The v1 lobby conversation: the attempts through the lobby (a random
// opponent, hosting and joining with a room code, the start of watching by
// code), the lobby requests and the worker threads' jobs, gathering and
// offers, the random pool's count, the conversation step by step, its two
// endings, the room socket, the hosted room's close and renewal, and the
// room list. It owns the conversation's timers, relays and retries, the
// room socket's bookkeeping and the room list's request; the rest of the
// attempt (codes, phases, the room link) is the online object's, read and
// written through it. It may call the coordinator's operations in Calls
// (the session start, the stop, the Rooms 2 leave, watching), nothing else.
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

// The build's STUN host name (QV_DEFAULT_STUN); empty for none.
std::string default_stun_name();

namespace online_lobby {

using Fetch = LobbyFetch;
using Job = LobbyJob;
using Room2 = Room2Record;
using PeerIdentity = vfnet::PeerIdentity;

// What Lobby calls outside itself; the online object answers, reaching
// the other parts for it.
class Calls {
public:
    virtual bool accept_protocol(const std::string& text) = 0;
    virtual void reset_room_state() = 0;
    virtual void room2_leave() = 0;
    virtual void start_reset(std::int32_t kind, bool host, const OnlineSettings& from, bool keep_country = false) = 0;
    virtual void start_session(bool host_side) = 0;
    virtual void stop(bool keep_record = false, int farewell = 0) = 0;
    virtual void watch(const std::string& code) = 0;

protected:
    ~Calls() = default;
};

// Lobby's own state: private to it (tests reach it through OnlineParts).
struct State {
    std::string room_socket_room;
    // The lobby conversation (lobby/lobby_poll.cpp).
    bool host_retry_armed = false;
    double next_poll_ms = 0;
    std::int32_t lobby_failures = 0;
    double phase_start_ms = 0;
    std::string relay_address;
    std::string relay_user;
    std::string relay_credential;  // in memory only, never logged
    std::string stun_server;
    std::int32_t relay_retries = 0;
    double room_socket_start_ms = 0;
    // The random pool's count (lobby/lobby_offer.cpp); the request's thread
    // holds its own references.
    std::shared_ptr<std::atomic<std::int32_t>> random_count_state = std::make_shared<std::atomic<std::int32_t>>(-1);
    std::shared_ptr<std::atomic<bool>> random_count_busy = std::make_shared<std::atomic<bool>>(false);
    double random_count_at_ms = -1e18;
    // The room list (browse_poll).
    std::shared_ptr<Fetch> browse_fetch;
    double browse_last_ms = -1e18;
    std::int32_t browse_failures = 0;
};

class Lobby : private State {
public:
    Lobby(Online& online, Calls& coordinator) : o(online), calls(coordinator) {}
    Lobby(const Lobby&) = delete;
    Lobby& operator=(const Lobby&) = delete;

    // Offers and the gather job (lobby/lobby_offer.cpp).
    std::string offer_body() const;
    std::string candidates_body(const std::string& tail) const;
    std::function<void(Job&)> gather(const std::string& base, const std::string& offer) const;
    std::int32_t random_count(const OnlineSettings& from);
    bool take_lobby_base(tr::line& error_out);
    // Lobby requests (lobby_base, checks and machinery).
    std::string lobby_url(std::string_view path) const;
    void start_job(std::function<void(Job&)> fn);
    std::shared_ptr<Fetch> fetch(const std::string& method, const std::string& url, std::string body, int timeout_ms,
                                 std::size_t cap);
    void release_room_socket();
    // The conversation, one step per frame (lobby/lobby_poll.cpp), its two
    // endings and the host's room socket (lobby/lobby_found.cpp).
    void room_poll();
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
    void take_found_room(const json::value& answer);
    void room_failed(const tr::line& line);
    bool room_socket_poll(HttpAnswerOut& answer);
    // Stop's farewells to the lobby: the pool's ticket and a running job.
    void lobby_farewells();
    // The lobby's room list, at most every 15 s unless forced.
    const std::vector<RoomRow>& browse_poll(const OnlineSettings& from, bool force);

private:
    // The conversation's requests: a job posting body to path, its answer
    // taken, and the message for a refusal.
    void send_job(const char* path, std::string body, int timeout_ms);
    HttpAnswerOut take_answer();
    tr::line refusal(const HttpAnswerOut& a, const std::string& code) const;
    void send_host();
    void send_join();
    void send_random();
    // A relay that did not answer asked again from a fresh port (the second
    // time on its port 53).
    void retry_relay();
    // The starts' shared steps once their own members are set: the lobby
    // base, a link on a fresh port.
    bool open_attempt(tr::line& failure);

    friend struct ::OnlineParts;
    Online& o;
    Calls& calls;
};

}  // namespace online_lobby

// The private test of an offered candidate: 10.x, 172.16-31.x, 192.168.x,
// 169.254.x, and bracketed fc, fd and fe addresses.
bool is_private_candidate(std::string_view text);
// 32 hexadecimal digits.
bool is_watch_key(std::string_view text);
// The string elements of an array, in order; nothing for anything else.
std::vector<std::string> json_strings(const json::value& v);
// A lobby token's leading hexadecimal digits (at most 16) as a number.
std::uint64_t token_value(std::string_view text);
