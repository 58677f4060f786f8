// WebSocket and request speed on loopback. The connection thread polls with
// 20 ms reads, so a queued message waits for the current read to end: the
// latency figures show that wait, not the network.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "net/http/http.h"
#include "tests/net/http/http_server.h"
#include "tests/net/http/ws_peer.h"

using namespace vfnet::http;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// One message is in flight at a time: the clock runs from the send call until the peer has read
// the frame. A failed read returns with neither figure printed.
void latency(qvtest::WsPeer& peer, Socket& s) {
    std::vector<double> ms;
    // The pauses run from 1 ms to 1 + 1.7 x 12 = 21.4 ms, so the sends fall at different points of
    // a 20 ms read.
    for (int i = 0; i < 100; ++i) {
        // Spread the sends over the thread's read wait.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + 1700 * (i % 13)));
        auto t = Clock::now();
        s.send("latency", false);
        qvtest::ClientFrame f;
        if (!peer.read_frame(f))
            return;
        ms.push_back(ms_since(t));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("ws_queued_to_wire_median_ms %.2f\n", ms[ms.size() / 2]);
    // With 100 samples the index is 99, the slowest one.
    std::printf("ws_queued_to_wire_p99_ms %.2f\n", ms[ms.size() * 99 / 100]);
}

// A second thread keeps the queue fed while this one counts the frames that reach the peer.
void outgoing_rate(qvtest::WsPeer& peer, Socket& s) {
    std::atomic<bool> done{false};
    std::thread owner([&] {
        std::string text(64, 'o');
        // At most 64 messages per 200 us are offered, which bounds the result at 320000 a second.
        while (!done) {
            for (int i = 0; i < 64; ++i)
                s.send(std::string(text), false);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    auto t = Clock::now();
    long count = 0;
    qvtest::ClientFrame f;
    while (ms_since(t) < 2000 && peer.read_frame(f))
        ++count;
    // Taken before the join, so the owner's last sleep is not counted. The join must come before
    // return, as the thread uses this function's locals by reference.
    double seconds = ms_since(t) / 1000;
    done = true;
    owner.join();
    std::printf("ws_out_messages_per_s %.0f\n", count / seconds);
}

// The server writes batches of 1000 frames, each once the owner has taken
// the one before (the incoming queue holds 4096, and more would be dropped).
void incoming_rate(qvtest::WsPeer& peer, Socket& s) {
    const int batches = 200, batch = 1000;
    // The batch is built once, before the clock starts, so the framing cost is left out.
    std::string frames;
    for (int i = 0; i < batch; ++i)
        frames += qvtest::server_frame(0x81, std::string(64, 'i'));
    std::atomic<int> taken{0};
    auto t = Clock::now();
    std::thread writer([&] {
        // Batch i waits for i x 1000 messages to be taken, so no more than 1000 are outstanding at
        // any time.
        for (int i = 0; i < batches; ++i) {
            while (taken < i * batch)
                std::this_thread::yield();
            peer.write(frames);
        }
    });
    Message m;
    // Stops at 200000 messages or after 20 s; the rate uses the number actually taken.
    while (taken < batches * batch && ms_since(t) < 20000)
        if (s.take(m))
            ++taken;
        else
            std::this_thread::yield();
    double seconds = ms_since(t) / 1000;
    writer.join();
    std::printf("ws_in_messages_per_s %.0f\n", taken / seconds);
}

// The same POST 300 times each way: first through one Client that lives across the requests, then
// through the free function, which is given no client to reuse. Both figures are means per
// request.
void round_trips(const qvtest::HttpServer& server) {
    const int n = 300;
    Result r;
    Client client;
    auto t = Clock::now();
    for (int i = 0; i < n; ++i)
        client.request(r, "POST", server.base() + "/echo", "{\"n\":1}", 5000);
    double kept = ms_since(t) / n;
    t = Clock::now();
    for (int i = 0; i < n; ++i)
        request(r, "POST", server.base() + "/echo", "{\"n\":1}", 5000, 4096);
    double fresh = ms_since(t) / n;
    std::printf("request_kept_client_ms %.3f\n", kept);
    std::printf("request_fresh_handle_ms %.3f\n", fresh);
}

}  // namespace

int main() {
    if (!load_curl() || !load_curl_send_recv()) {
        std::printf("no libcurl\n");
        return 1;
    }
    {
        // The peer is declared first because its url is needed by start; it is also destroyed
        // last, after the socket.
        qvtest::WsPeer peer;
        Socket s;
        s.start(peer.url());
        if (!peer.open())
            return 1;
        latency(peer, s);
        outgoing_rate(peer, s);
    }
    {
        // A new pair, so nothing still queued from outgoing_rate reaches this test.
        qvtest::WsPeer peer;
        Socket s;
        s.start(peer.url());
        if (!peer.open())
            return 1;
        incoming_rate(peer, s);
    }
    qvtest::HttpServer server;
    round_trips(server);
    return 0;
}
