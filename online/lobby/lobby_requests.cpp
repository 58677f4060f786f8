/*
 * Runs HTTP requests on detached threads and hands the answers back through shared LobbyFetch
 * records that callers poll. Every worker goes through start_counted_thread, which keeps
 * online_threads in step with the running threads. Fire-and-forget posts leave no record;
 * requests_in_flight tracks them instead, and it is the counter wait_for_network_threads looks at
 * first.
 */
#include "online/lobby/lobby_requests.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "net/http/http.h"

std::atomic<int> requests_in_flight{0};
std::atomic<bool> online_quitting{false};
std::atomic<int> online_threads{0};

namespace {

void real_pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Counts down on every way out of the thread body.
struct ThreadCount {
    ~ThreadCount() { online_threads.fetch_sub(1); }
};

}  // namespace

bool start_counted_thread(std::function<void()> body) {
    // Counted on the caller's side, so that a waiter never sees 0 between
    // the start and the thread's first step.
    online_threads.fetch_add(1);
    try {
        std::thread([body = std::move(body)]() mutable {
            ThreadCount count;
            body();
            // The body's captures go before the count does.
            body = nullptr;
        }).detach();
        return true;
    } catch (const std::system_error&) {
        // No thread means no ThreadCount destructor, so the early count is taken back here.
        online_threads.fetch_sub(1);
        return false;
    }
}

std::shared_ptr<LobbyFetch> start_fetch(const std::string& method, const std::string& url, std::string body,
                                        int timeout_ms, std::size_t cap,
                                        std::function<void(LobbyFetch&)> digest) {
    auto f = std::make_shared<LobbyFetch>();
    f->digest = std::move(digest);
    // The lambda holds its own reference to the record, so a caller may drop the returned pointer
    // while the request still runs.
    bool started = start_counted_thread([f, method, url, body = std::move(body), timeout_ms, cap] {
        vfnet::http::Result r;
        vfnet::http::request(r, method, url, body, timeout_ms, cap);
        f->status = r.status;
        f->body = std::move(r.body);
        f->error = std::move(r.error);
        if (f->digest)
            f->digest(*f);
        // Publishes the fields: a thread that loads true also sees everything written above. A
        // write placed after this line would race with the reader.
        f->done.exchange(true);
    });
    if (!started) {
        // The record still ends up done, with status 0, so a polling caller is not left waiting.
        // The digest has not run and digested stays empty.
        f->error = "couldn't start a thread";
        f->done.exchange(true);
    }
    return f;
}

std::shared_ptr<LobbyFetch> post_on_client(std::shared_ptr<vfnet::http::Client>& client, const std::string& url,
                                           std::string body, int timeout_ms) {
    if (!client)
        client = std::make_shared<vfnet::http::Client>();
    auto f = std::make_shared<LobbyFetch>();
    const bool started = start_counted_thread([f, client, url, body = std::move(body), timeout_ms] {
        vfnet::http::Result r;
        client->request(r, "POST", url, body, timeout_ms);
        f->status = r.status;
        f->body = std::move(r.body);
        f->error = std::move(r.error);
        f->done.exchange(true);
    });
    if (!started) {
        f->error = "couldn't start a thread";
        f->done.exchange(true);
    }
    return f;
}

void start_detached_thread(const std::string& url, const std::string& body) {
    requests_in_flight.fetch_add(1);
    bool started = start_counted_thread([url, body] {
        vfnet::http::Result r;
        vfnet::http::request(r, "POST", url, body, 5000, 65536);
        requests_in_flight.fetch_sub(1);
    });
    // The lambda with the matching decrement never ran; without this one the quit would use up its
    // full 300 ms.
    if (!started)
        requests_in_flight.fetch_sub(1);
}

void release_on_thread(std::shared_ptr<void> held) {
    if (!held)
        return;
    // Without a thread the tear-down happens here: late, but it happens.
    start_counted_thread([held = std::move(held)]() mutable { held.reset(); });
}

void wait_for_network_threads(PauseFn pause) {
    if (!pause)
        pause = real_pause;
    for (int i = 0; i < 15 && requests_in_flight.load() > 0; ++i)
        pause(20);
    // Raised after the farewell wait, since these flags tell requests to stop. Both waits end
    // early at zero, and after 120 looks of 10 ms the function returns even if requests still run.
    online_quitting.store(true);
    vfnet::http::quitting.store(true);
    for (int i = 0; i < 120 && vfnet::http::in_flight.load() > 0; ++i)
        pause(10);
}
