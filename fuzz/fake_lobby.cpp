// The in-process lobby of the online fuzzers: a libcurl table over scripts.
// Requests and streams call the transfer's write function with the body in
// pieces; a connect-only handle plays a WebSocket server, answering the
// upgrade with the script's header (the accept value made from the key the
// socket sent) and then its bytes, with "again" between pieces so that the
// socket's reader sees them apart.
#include "fuzz/fake_lobby.h"

#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "net/http/http.h"
#include "net/http/upgrade.h"
#include "plat/libcurl.h"

namespace fuzz_lobby {
namespace {

// The transfer code passes and compares these numbers through the table, so they must keep
// libcurl's own values.
constexpr plat::curl::Code couldnt_connect = 7;
constexpr plat::curl::Code write_error = 23;
constexpr plat::curl::Code again = 81;
constexpr int option_url = 10002;
constexpr int option_writedata = 10001;
constexpr int option_writefunction = 20011;
constexpr int option_connect_only = 141;
constexpr int info_response_code = 0x200002;
constexpr int info_activesocket = 0x50002C;

// A request uses status and bytes; a socket uses header and bytes. serve and serve_socket fill the
// fields by position, so a field added or moved here must be matched there.
struct Script {
    bool socket = false;
    std::string where;
    long status = 0;
    std::string header;
    std::string bytes;
    std::uint32_t seed = 0;
};

// The piece ends of n bytes: all at once for seed 0, else 1 to 600 bytes a piece.
std::vector<std::size_t> cuts_of(std::size_t n, std::uint32_t seed) {
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < n;) {
        if (seed == 0) {
            at = n;
        } else {
            // With seed 1 this gives 1103527590, whose upper half is 16838, and 1 + 16838 % 600
            // puts the first end at 39. The added 1 keeps pieces from being empty and the loop
            // moving. Should the seed itself reach 0, the rest goes as one piece.
            seed = seed * 1103515245u + 12345u;
            at = std::min(n, at + 1 + (seed >> 16) % 600);
        }
        cuts.push_back(at);
    }
    return cuts;
}

struct Handle {
    std::string url;
    bool connect_only = false;
    plat::curl::WriteFn write = nullptr;
    void* write_data = nullptr;
    long status = 0;
    // A WebSocket's side.
    Script script;
    std::string sent;
    std::string stream;
    bool opened = false;
    std::vector<std::size_t> cuts;
    // at counts the stream's bytes already read; cut is the index of the piece end being read
    // towards.
    std::size_t at = 0, cut = 0;
    bool paused = false;
};

// Guards scripts, which the harness fills while transfer threads take from it. A Handle has no
// lock of its own.
std::mutex mutex;
std::deque<Script> scripts;
char list_storage;

// Of several matching scripts the oldest is taken, and it answers once, since it is erased. An
// empty where matches any address.
bool take_script(const std::string& url, bool socket, Script& out) {
    std::lock_guard lock(mutex);
    for (auto it = scripts.begin(); it != scripts.end(); ++it)
        if (it->socket == socket && url.find(it->where) != std::string::npos) {
            out = std::move(*it);
            scripts.erase(it);
            return true;
        }
    return false;
}

// Always readable, so that a socket's wait for bytes never sleeps.
int ready_fd() {
    // Nothing here reads the byte back or closes the write end, so the one shared descriptor stays
    // readable. A failed pipe or write gives -1.
    static const int fd = [] {
        int p[2];
        if (::pipe(p) != 0)
            return -1;
        char one = 1;
        if (::write(p[1], &one, 1) != 1)
            return -1;
        return p[0];
    }();
    return fd;
}

plat::curl::Handle* easy_init() { return new Handle; }

plat::curl::Code easy_setopt(plat::curl::Handle* h, int option, ...) {
    Handle& s = *static_cast<Handle*>(h);
    va_list ap;
    va_start(ap, option);
    if (option == option_url) {
        const char* u = va_arg(ap, const char*);
        s.url = u ? u : "";
    } else if (option == option_connect_only) {
        // libcurl's numeric options arrive as long, so va_arg must read a long. Options not named
        // here are ignored and still return 0.
        s.connect_only = va_arg(ap, long) != 0;
    } else if (option == option_writefunction) {
        s.write = va_arg(ap, plat::curl::WriteFn);
    } else if (option == option_writedata) {
        s.write_data = va_arg(ap, void*);
    }
    va_end(ap);
    return 0;
}

plat::curl::Code easy_perform(plat::curl::Handle* h) {
    Handle& s = *static_cast<Handle*>(h);
    // Cleared first, so that a reused handle that finds no script does not report the last
    // answer's status.
    s.status = 0;
    // A socket's handle has the host alone: its script is claimed by the
    // path of the upgrade request it sends once connected.
    if (s.connect_only)
        return 0;
    Script script;
    if (!take_script(s.url, false, script))
        return couldnt_connect;
    s.status = script.status;
    std::size_t at = 0;
    for (std::size_t end : cuts_of(script.bytes.size(), script.seed)) {
        const std::size_t n = end - at;
        // As in libcurl, any count but n ends the transfer. The script is used up by then, so a
        // retry needs another. An empty body has no pieces and never gets here.
        if (!s.write || s.write(script.bytes.data() + at, 1, n, s.write_data) != n)
            return write_error;
        at = end;
    }
    return 0;
}

void easy_cleanup(plat::curl::Handle* h) { delete static_cast<Handle*>(h); }

plat::curl::Code easy_getinfo(plat::curl::Handle* h, int info, ...) {
    Handle& s = *static_cast<Handle*>(h);
    va_list ap;
    va_start(ap, info);
    if (info == info_response_code)
        *va_arg(ap, long*) = s.status;
    else if (info == info_activesocket)
        *va_arg(ap, int*) = ready_fd();
    va_end(ap);
    return 0;
}

const char* easy_strerror(plat::curl::Code c) {
    return c == couldnt_connect ? "Couldn't connect to server" : c == write_error ? "Failed writing received data"
                                                                                   : "fake lobby";
}

// The header text is dropped. Null would mean failure to a libcurl caller, so the result points at
// static storage, which leaves slist_free_all nothing to release.
plat::curl::slist* slist_append(plat::curl::slist*, const char*) {
    return reinterpret_cast<plat::curl::slist*>(&list_storage);
}
void slist_free_all(plat::curl::slist*) {}
plat::curl::Code global_init(long) { return 0; }

plat::curl::Code easy_send(plat::curl::Handle* h, const void* buffer, std::size_t length, std::size_t* sent) {
    Handle& s = *static_cast<Handle*>(h);
    // Kept for easy_recv to read the request from. The test bounds the text at 4095 + 4096 bytes;
    // what comes later is dropped but still reported as sent.
    if (s.sent.size() < 4096)
        s.sent.append(static_cast<const char*>(buffer), std::min<std::size_t>(length, 4096));
    *sent = length;
    return 0;
}

plat::curl::Code easy_recv(plat::curl::Handle* h, void* buffer, std::size_t length, std::size_t* received) {
    Handle& s = *static_cast<Handle*>(h);
    *received = 0;
    // The first read settles the whole answer, so the request line and key must have been sent
    // before it. With no script the stream stays empty, and later reads also report 0 bytes.
    if (!s.opened) {
        s.opened = true;
        // "GET <path> HTTP/1.1": an address with no script is hung up on.
        const std::string path = s.sent.substr(0, s.sent.find("\r\n"));
        if (!take_script(path, true, s.script))
            return 0;
        std::string key;
        const std::string name = "Sec-WebSocket-Key: ";
        if (std::size_t k = s.sent.find(name); k != std::string::npos) {
            const std::size_t end = s.sent.find("\r\n", k);
            // The name is 19 characters long: found at 100 with the line's end at 143, it leaves
            // 143 - 100 - 19 = 24 for the key.
            key = s.sent.substr(k + name.size(), end == std::string::npos ? std::string::npos : end - k - name.size());
        }
        std::string header = s.script.header;
        if (std::size_t a = header.find("@ACCEPT@"); a != std::string::npos)
            header.replace(a, 8, vfnet::http::accept_for(key));
        s.stream = header + s.script.bytes;
        // The cuts run over header and bytes together, so a piece may end inside the header or
        // join its end to the first frame.
        s.cuts = cuts_of(s.stream.size(), s.script.seed);
    }
    if (s.at >= s.stream.size())
        return 0;  // the server hung up
    // With ends 39 and 200, one read reaches 39, the next returns again, and the one after goes on
    // from 39; paused keeps again from repeating forever. A piece taken in parts by a small buffer
    // is not interrupted, as at is then past the previous end.
    if (s.at == (s.cut == 0 ? 0 : s.cuts[s.cut - 1]) && s.cut > 0 && !s.paused) {
        s.paused = true;
        return again;
    }
    s.paused = false;
    // cut is in range here, because the last end equals the stream's size and at is still below
    // it.
    const std::size_t end = s.cuts[s.cut];
    const std::size_t n = std::min(length, end - s.at);
    std::memcpy(buffer, s.stream.data() + s.at, n);
    s.at += n;
    if (s.at == end)
        ++s.cut;
    *received = n;
    return 0;
}

}  // namespace

const plat::Curl* table() {
    // The functions are placed by position, so their order must be that of the members of
    // plat::Curl.
    static const plat::Curl t{easy_init,    easy_setopt,    easy_perform, easy_cleanup, easy_getinfo, easy_strerror,
                              slist_append, slist_free_all, global_init,  easy_send,    easy_recv};
    return &t;
}

void install() {
    static bool once = [] {
        vfnet::http::use_curl_for_tests(table());
        return true;
    }();
    (void)once;
}

void serve(std::string where, long status, std::string body, std::uint32_t seed) {
    std::lock_guard lock(mutex);
    scripts.push_back({false, std::move(where), status, {}, std::move(body), seed});
}

void serve_socket(std::string where, std::string header, std::string bytes, std::uint32_t seed) {
    std::lock_guard lock(mutex);
    scripts.push_back({true, std::move(where), 0, std::move(header), std::move(bytes), seed});
}

std::string server_frame(unsigned first_byte, std::string_view payload) {
    std::string f(1, char(first_byte));
    const std::size_t n = payload.size();
    // The top bit of the length byte is the mask flag and stays clear. 300 bytes are announced as
    // 126, 1, 44, since 300 = 1 * 256 + 44.
    if (n <= 125) {
        f += char(n);
    } else if (n <= 65535) {
        f += char(126);
        f += char(n >> 8);
        f += char(n & 0xFF);
    } else {
        f += char(127);
        // Highest byte first: 65536 gives 0 0 0 0 0 1 0 0.
        for (int i = 7; i >= 0; --i)
            f += char(std::uint64_t(n) >> (8 * i) & 0xFF);
    }
    f.append(payload);
    return f;
}

// A socket that has already taken its script holds it in its handle and plays it to the end.
void clear() {
    std::lock_guard lock(mutex);
    scripts.clear();
}

bool settle(const std::atomic<int>* more) {
    auto idle = [more] { return vfnet::http::in_flight.load() == 0 && (!more || more->load() == 0); };
    // The threads end within microseconds: give them the processor first,
    // and sleep only for one that takes longer.
    for (int i = 0; i < 20000; ++i) {
        if (idle())
            return true;
        std::this_thread::yield();
    }
    // 50000 sleeps of 100 microseconds make the five seconds, or somewhat more when sleeps
    // overrun.
    for (int i = 0; i < 50000; ++i) {
        if (idle())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return false;
}

}  // namespace fuzz_lobby
