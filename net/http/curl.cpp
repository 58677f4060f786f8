// The process-wide side of the lobby's HTTP: the quit flag, the in-flight
// count, the once-only loaders over plat's libcurl table, and the callbacks
// every transfer shares.
#include <mutex>

#include "net/http/curl_options.h"
#include "net/http/http.h"
#include "plat/libcurl.h"

namespace vfnet::http {

// Read by transfers' progress callbacks and socket threads while the main
// thread raises it, hence atomic.
std::atomic<bool> quitting{false};
std::atomic<int> in_flight{0};

namespace {

std::once_flag table_once;
std::once_flag send_recv_once;
std::atomic<const Curl*> table{nullptr};
std::atomic<bool> send_recv{false};
std::string ca_path;  // set by tests before any transfer

}  // namespace

bool load_curl() {
    std::call_once(table_once, [] { table = plat::libcurl(); });
    return table.load() != nullptr;
}

bool load_curl_send_recv() {
    std::call_once(send_recv_once, [] {
        const Curl* c = load_curl() ? table.load() : nullptr;
        send_recv = c && c->easy_send && c->easy_recv;
    });
    return send_recv;
}

const Curl* curl() { return table.load(); }

void use_curl_for_tests(const Curl* t) {
    std::call_once(table_once, [] {});
    std::call_once(send_recv_once, [] {});
    table = t;
    send_recv = t && t->easy_send && t->easy_recv;
}

void set_test_ca(const std::string& path) { ca_path = path; }

const std::string& opt::test_ca() { return ca_path; }

std::size_t append_capped(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<CappedBody*>(user);
    std::size_t n = size * count;
    if (sink.body->size() + n > sink.cap)
        return 0;  // libcurl ends the transfer with its write error
    sink.body->append(data, n);
    return n;
}

std::size_t write_to_handler(char* data, std::size_t size, std::size_t count, void* user) {
    auto& handler = *static_cast<ChunkHandler*>(user);
    std::size_t n = size * count;
    return handler(data, n) ? n : 0;
}

int abort_if_quitting(void*, long long, long long, long long, long long) { return quitting.load() ? 1 : 0; }

int abort_if_stopped(void* stop_flag, long long, long long, long long, long long) {
    return quitting.load() || static_cast<std::atomic<bool>*>(stop_flag)->load() ? 1 : 0;
}

}  // namespace vfnet::http
