// Bytes over a connect-only libcurl handle: whole writes, bounded reads and
// client frames, each masked with a fresh key.
#include <poll.h>

#include <algorithm>

#include "net/http/curl_options.h"
#include "net/http/socket_impl.h"
#include "plat/libcurl.h"

namespace vfnet::http {

namespace {

// poll's result is dropped: whether ready, timed out or interrupted, the callers simply try the
// transfer again.
void wait_for(int fd, short events, int ms) {
    pollfd p{fd, events, 0};
    ::poll(&p, 1, ms);
}

}  // namespace

// Partial writes and waits both use up attempts, so a peer that stops reading can't hold the
// thread for ever. On false, some of the bytes may already be sent.
bool Connection::send_all(std::string_view bytes) {
    std::size_t done = 0;
    for (int attempt = 0; attempt < most_send_attempts && done < bytes.size(); ++attempt) {
        if (stop->load() || quitting.load())
            return false;
        std::size_t sent = 0;
        plat::curl::Code code = curl->easy_send(handle, bytes.data() + done, bytes.size() - done, &sent);
        if (code == opt::again) {
            wait_for(fd, POLLOUT, 10);
            continue;
        }
        if (code != opt::ok)
            return false;
        done += sent;
    }
    return done == bytes.size();
}

bool Connection::send_frame(unsigned opcode, std::string_view payload) {
    std::string frame;
    // The longest header is 14 bytes: 2 fixed, 8 of length and 4 of key.
    frame.reserve(payload.size() + 14);
    frame += char(0x80 | opcode);
    std::size_t n = payload.size();
    if (n <= 125) {
        frame += char(0x80 | n);
    } else if (n <= 65535) {
        // 0xFE is the mask bit with 126, announcing a two-byte length: 300 goes out as FE 01 2C.
        frame += char(0xFE);
        frame += char(n >> 8);
        frame += char(n & 0xFF);
    } else {
        frame += char(0xFF);
        for (int i = 7; i >= 0; --i)
            frame += char(std::uint64_t(n) >> (8 * i) & 0xFF);
    }
    char key[4];
    for (char& k : key)
        k = char(rng() & 0xFF);
    frame.append(key, 4);
    std::size_t at = frame.size();
    frame.append(payload);
    for (std::size_t i = 0; i < n; ++i)
        frame[at + i] ^= key[i & 3];
    return send_all(frame);
}

// True means the connection still stands, even if nothing came. It waits at most once, and only
// before the first bytes.
bool Connection::receive_some(int wait_ms) {
    bool waited = false;
    for (;;) {
        // With the buffer full nothing is read, so the caller must consume some before calling
        // again.
        std::size_t room = buffer_limit - std::min(buffer.size(), buffer_limit);
        if (room == 0)
            return true;
        std::size_t want = std::min(room, most_per_read);
        std::size_t old = buffer.size();
        buffer.resize(old + want);
        std::size_t got = 0;
        plat::curl::Code code = curl->easy_recv(handle, buffer.data() + old, want, &got);
        // Cuts the unfilled tail off, so that the buffer holds received bytes only, on failure
        // too.
        buffer.resize(old + (code == opt::ok ? got : 0));
        if (code == opt::again) {
            if (waited || wait_ms <= 0)
                return true;
            wait_for(fd, POLLIN, wait_ms);
            waited = true;
            continue;
        }
        if (code != opt::ok || got == 0)
            return false;  // a failure, or the server closed
        waited = true;     // from here on, read without waiting
    }
}

}  // namespace vfnet::http
