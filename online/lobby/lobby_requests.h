#pragma once
// Background requests to the lobby, which every part of the online service
// uses: the shared records that worker threads fill and then mark done, the
// fire-and-forget POST, release threads for objects whose destruction
// blocks, the wait at quit, the lobby's base address and the message for a
// refusal. Every worker thread is detached and counts itself in
// online_threads while it runs. A library of its own below the parts.
#include <any>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/http/http.h"
#include "ui/tr.h"

struct OnlineSettings;

// Fire-and-forget POSTs under way; the quit gives them a short while.
extern std::atomic<int> requests_in_flight;
// Raised by wait_for_network_threads, never lowered: farewell senders stop waiting.
extern std::atomic<bool> online_quitting;
// Every detached thread of the online service while it runs.
extern std::atomic<int> online_threads;

// A lobby job: a function run on a detached thread into this record. The
// gather job also reports the STUN server, a relay and the country.
struct LobbyJob {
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

struct LobbyFetch {
    // Written last, after every other field; read first.
    std::atomic<bool> done{false};
    int status = 0;  // 0 when no answer came
    std::string body;
    std::string error;
    // Run on the fetch's thread after the answer, before done: work the main
    // thread should not do, with its result left in `digested`.
    std::function<void(LobbyFetch&)> digest;
    std::any digested;
};

// Runs method url on a detached thread into a fresh record.
std::shared_ptr<LobbyFetch> start_fetch(const std::string& method, const std::string& url, std::string body,
                                        int timeout_ms, std::size_t cap,
                                        std::function<void(LobbyFetch&)> digest = {});

// Posts body to url through a client kept by the caller, made here on first
// use. The thread holds its own reference to the client, so a caller that
// lets go of it mid-request tears it down only after the request.
std::shared_ptr<LobbyFetch> post_on_client(std::shared_ptr<vfnet::http::Client>& client, const std::string& url,
                                           std::string body, int timeout_ms);

// Posts the body and drops whatever comes back.
void start_detached_thread(const std::string& url, const std::string& body);

// Lets go of `held` on a thread of its own, so that a blocking tear-down
// does not hold up the caller.
void release_on_thread(std::shared_ptr<void> held);

// At quit: farewells get up to 300 ms, then every request is told to stop
// and gets up to 1.2 s. The pause between looks is replaceable for tests.
using PauseFn = void (*)(int ms);
void wait_for_network_threads(PauseFn pause = nullptr);

// A thread that counts itself in online_threads from before it starts;
// false (and nothing counted) when the system gives no thread.
bool start_counted_thread(std::function<void()> body);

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
