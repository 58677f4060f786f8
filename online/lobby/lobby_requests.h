#pragma once
// Background requests to the lobby: the shared records that worker threads
// fill and then mark done, the fire-and-forget POST, release threads for
// objects whose destruction blocks, and the wait at quit. Every worker
// thread is detached and counts itself in online_threads while it runs.
#include <any>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "net/http/http.h"

// Fire-and-forget POSTs under way; the quit gives them a short while.
extern std::atomic<int> requests_in_flight;
// Raised by wait_for_network_threads, never lowered: farewell senders stop waiting.
extern std::atomic<bool> online_quitting;
// Every detached thread of the online service while it runs.
extern std::atomic<int> online_threads;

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
