#pragma once
// Talking to the lobby service: HTTPS requests with JSON bodies and the
// WebSocket of a room or watch feed, both over the libcurl that plat/ loads
// at run time. Requests block their callers' worker threads; each socket has
// a connection thread of its own. Failures come back as short texts.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace plat {
struct Curl;
}

namespace vfnet::http {

using Curl = plat::Curl;

// Raised once at quit, never lowered: requests fail at once, transfers abort
// at their next progress call and sockets end.
extern std::atomic<bool> quitting;
// Requests and socket connection threads running now; the quit waits for 0.
extern std::atomic<int> in_flight;

// Once per process: the libcurl table, and then its connect-only pair. True
// when what was asked for is there.
bool load_curl();
bool load_curl_send_recv();
// The table requests and sockets use; null when libcurl is missing.
const Curl* curl();

// Tests only: use this table (null: no libcurl) in place of the system's.
void use_curl_for_tests(const Curl* table);
// Tests only: a CA file to trust in place of the system's (empty: the system's).
void set_test_ca(const std::string& path);

struct Result {
    int status = 0;      // 0 when no answer came
    std::string body;    // possibly partial when the transfer failed
    std::string error;   // empty when an answer came
};

inline constexpr int longest_connect_ms = 8000;

// Takes a piece of an answer; false abandons the transfer.
using ChunkHandler = std::function<bool(const char*, std::size_t)>;

// One request on a handle of its own, run to its end on this thread. The body
// goes with every method but "GET"; an answer over cap bytes fails.
void request(Result& result, const std::string& method, const std::string& url, const std::string& body,
             int timeout_ms, std::size_t cap);

// The slowest a stream may be: under 1 byte/s for 15 s abandons it.
inline constexpr long stream_low_speed = 1;
inline constexpr long stream_low_speed_s = 15;

// One GET whose answer goes to handler piece by piece as it comes, run on
// this thread until the answer ends, the handler answers false, stop is
// raised or the program quits. No overall time-out: a stream lasts. Counted
// in in_flight. Gives the answer's HTTP status, read after the transfer
// (0 when none came, without libcurl or when quitting).
int stream_get(const std::string& url, const ChunkHandler& handler, std::atomic<bool>& stop);

// Requests made one at a time on one kept handle, so that posts to the same
// service reuse the connection.
class Client {
public:
    static constexpr std::size_t cap = 4096;

    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void request(Result& result, const std::string& method, const std::string& url, const std::string& body,
                 int timeout_ms);

private:
    void* handle_ = nullptr;
    const Curl* table_ = nullptr;  // the table the handle came from
};

// The write and progress callbacks of transfers.
struct CappedBody {
    std::string* body;
    std::size_t cap;
};
std::size_t append_capped(char* data, std::size_t size, std::size_t count, void* capped_body);
std::size_t write_to_handler(char* data, std::size_t size, std::size_t count, void* chunk_handler);
int abort_if_quitting(void* user, long long dltotal, long long dlnow, long long ultotal, long long ulnow);
int abort_if_stopped(void* stop_flag, long long dltotal, long long dlnow, long long ultotal, long long ulnow);

struct Message {
    std::string text;
    bool binary = false;
};

// A WebSocket client with a connection thread of its own. It connects once
// and never reconnects; the owner queues, takes and watches the state.
class Socket {
public:
    static constexpr std::size_t max_outgoing = 256;
    static constexpr std::size_t max_incoming = 4096;
    static constexpr std::uint64_t max_incoming_bytes = 16777216;
    enum State : int { connecting = 0, open = 1, ended = 2 };

    struct Impl;
    Socket();
    // Stops the thread and waits for it (one loop turn, or a send in progress).
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    void start(const std::string& url);
    // Dropped without a word once ended or with 256 waiting.
    void send(std::string&& text, bool binary);
    bool take(Message& out);
    int state() const;
    int http_status() const;
    std::string end_text() const;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace vfnet::http
