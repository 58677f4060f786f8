// The main thread's time in the browse_poll call that takes a 1 MiB room
// list (best of 5), beside what reading that answer costs, which the fetch's
// thread now pays.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "bench/best_time.h"
#include "online/online.h"
#include "online/lobby/room_row.h"
#include "tests/net/http/loopback.h"
#include "tests/support/online_parts.h"

namespace {

using Clock = std::chrono::steady_clock;

// A list of rooms for the running game just under the answer cap.
std::string big_answer() {
    std::string body = "{\"features\":{\"watch\":true},\"you\":\"EU\",\"rooms\":[";
    for (int i = 0;; ++i) {
        std::string row = "{\"game\":\"vf4tuned\",\"v\":1,\"state\":\"playing\",\"code\":\"ABCDEF\",\"watch\":\"GHJKMN\","
                          "\"locked\":false,\"random\":false,\"name\":\"ROOM " +
                          std::to_string(i) +
                          "\",\"queue\":2,\"p1\":{\"name\":\"PLAYER ONE\",\"country\":\"FR\"},"
                          "\"p2\":{\"name\":\"PLAYER TWO\",\"country\":\"JP\"},\"score\":[1,2],\"round\":3,"
                          "\"watchers\":17,\"since\":" +
                          std::to_string(i) + ",\"region\":\"EU\",\"older\":false}";
        // The 3 is the comma before the row and the closing "]}", so the finished body never
        // exceeds the cap.
        if (body.size() + row.size() + 3 > room_list_cap)
            break;
        if (i)
            body += ",";
        body += row;
    }
    return body + "]}";
}

// Answers one request per connection, matching the Connection: close it sends, and stops after the
// given number.
void serve(qvtest::Listener& l, const std::string& body, int answers) {
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body;
    for (int i = 0; i < answers; ++i) {
        // The 10 s limit lets the thread end, and main's join return, when main leaves its loop
        // early and no further request comes.
        int fd = l.accept(10000);
        if (fd < 0)
            return;
        std::string in;
        // The request's header is read to its blank line before the reply is written.
        qvtest::read_until(fd, in, "\r\n\r\n");
        qvtest::write_all(fd, reply);
        ::close(fd);
    }
}

}  // namespace

int main() {
    // libcurl takes its proxy from these variables, and the requests must go straight to the
    // loopback listener. They are cleared before any thread starts, since changing the environment
    // is not thread-safe.
    for (const char* v : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(v);
    const std::string body = big_answer();
    const int runs = 5;
    qvtest::Listener listener;
    std::thread server([&] { serve(listener, body, runs); });

    Online o;
    o.log_sink = nullptr;
    // The same name as in the generated rows and in the read_room_list calls below.
    o.local.game = "vf4tuned";
    OnlineSettings s;
    s.lobby = listener.base();
    double best_ms = 1e30;
    std::size_t rows = 0;
    for (int i = 0; i < runs; ++i) {
        // The call with true starts the fetch and is not timed. The one with false, made once the
        // fetch is done, takes the answer and is the figure reported.
        o.browse_poll(s, true);
        // Without a fetch there is nothing to wait for; best_ms keeps 1e30 if this happens on the
        // first run.
        if (!lobby_of(o).browse_fetch)
            break;
        while (!lobby_of(o).browse_fetch->done.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto t = Clock::now();
        o.browse_poll(s, false);
        best_ms = std::min(best_ms, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        rows = o.browse_rows.size();
    }
    server.join();
    // The fetch threads must be gone before the inline read is timed, or they could compete with
    // it.
    while (online_threads.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    // The same body read on this thread, best of the same number of runs. The result is in
    // microseconds and is divided by 1000 when printed.
    double read_us = best_us(runs, [&] { read_room_list(200, body, "vf4tuned"); });
    RoomListAnswer inline_answer = read_room_list(200, body, "vf4tuned");
    // The sizes are compared first, so the loop cannot index past the shorter list. One differing
    // row ends it.
    bool same = inline_answer.rows.size() == o.browse_rows.size();
    for (std::size_t i = 0; same && i < o.browse_rows.size(); ++i)
        same = inline_answer.rows[i].same_as(o.browse_rows[i]) && inline_answer.rows[i].since == o.browse_rows[i].since;
    std::printf("answer_bytes=%zu\n", body.size());
    std::printf("browse_poll_main_ms=%.3f\n", best_ms);
    std::printf("rows=%zu\n", rows);
    std::printf("rows_same_as_read_inline=%d\n", same ? 1 : 0);
    std::printf("state=%d\n", o.browse_state);
    std::printf("answer_read_on_fetch_thread_ms=%.3f\n", read_us / 1000.0);
    return 0;
}
