#pragma once
// The inside of a WebSocket: the state the owner and the connection thread
// share under the mutex, and the thread's own connection.
#include <atomic>
#include <deque>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "net/http/frame_parser.h"
#include "net/http/http.h"

namespace vfnet::http {

struct Socket::Impl {
    std::string url;
    mutable std::mutex mutex;  // every member below but stop and thread
    std::deque<Message> outgoing;
    std::deque<Message> incoming;
    std::uint64_t incoming_bytes = 0;
    int state = connecting;
    int http_status = 0;
    std::string end_text;
    std::atomic<bool> stop{false};
    std::thread thread;

    void run();
    // The first end recorded holds.
    void finish(const std::string& text);
    bool next_outgoing(Message& out);
    void deliver(std::string&& text, bool binary);
};

// The connection thread's side of one socket, on a connect-only handle.
struct Connection {
    static constexpr std::size_t most_per_read = 16384;
    static constexpr std::size_t buffer_limit = largest_message + 14;
    static constexpr int most_send_attempts = 2000;

    const Curl* curl = nullptr;
    void* handle = nullptr;
    int fd = -1;
    const std::atomic<bool>* stop = nullptr;
    std::string buffer;  // the answer header, then frames
    std::mt19937 rng;

    // Every byte written, or false (stop and quit end the attempts).
    bool send_all(std::string_view bytes);
    bool send_frame(unsigned opcode, std::string_view payload);
    // Reads what is there, waiting up to wait_ms for the first bytes; false
    // once the connection is gone.
    bool receive_some(int wait_ms);
};

}  // namespace vfnet::http
