/*
 * Plays the server's part of a single WebSocket connection, one step at a time, on the thread that
 * calls it. Accepting comes first: it sets the descriptor and the client's key, which the 101
 * answer and all later reads and writes depend on. Bytes from the client pass through one buffer,
 * where whatever follows a header or a frame waits for the next read. Small polling helpers let a
 * test wait for a state that the client's own thread brings about.
 */
#pragma once
// The server end of one WebSocket, scripted by a test: it reads the upgrade
// request, answers it as told, writes frames and reads the client's frames
// with their masks undone.
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "net/http/http.h"
#include "net/http/upgrade.h"
#include "tests/net/http/loopback.h"

namespace qvtest {

// A frame as a server writes it (never masked).
inline std::string server_frame(unsigned first, const std::string& payload) {
    // The caller gives the first byte whole, so a test can also set reserved bits, unknown opcodes
    // or a missing final bit.
    std::string f(1, char(first));
    std::size_t n = payload.size();
    if (n <= 125) {
        f += char(n);
    } else if (n <= 65535) {
        f += char(126);
        // High byte first: 300 is written as 126, 0x01, 0x2C.
        f += char(n >> 8);
        f += char(n & 0xFF);
    } else {
        f += char(127);
        // Eight bytes, highest first: 65536 becomes 00 00 00 00 00 01 00 00.
        for (int i = 7; i >= 0; --i)
            f += char(std::uint64_t(n) >> (8 * i) & 0xFF);
    }
    return f + payload;
}

struct ClientFrame {
    bool fin = false;
    unsigned opcode = 0;
    bool masked = false;
    // The 4 masking bytes as received; empty for a frame without a mask.
    std::string key;
    int length_bytes = 0;  // 0, 2 or 8 bytes of extended length
    std::string payload;   // unmasked
};

class WsPeer {
public:
    ~WsPeer() {
        if (fd >= 0)
            ::close(fd);
    }
    std::string url(const std::string& path = "/room") const { return listener.base() + path; }

    // Accepts the client and reads its request header.
    bool accept_request(int wait_ms = 5000) {
        fd = listener.accept(wait_ms);
        if (fd < 0 || !read_until(fd, in, "\r\n\r\n", wait_ms))
            return false;
        std::size_t end = in.find("\r\n\r\n") + 4;
        // The request keeps its closing blank line; anything the client sent after it stays in the
        // buffer for read_frame.
        request = in.substr(0, end);
        in.erase(0, end);
        std::size_t at = request.find("Sec-WebSocket-Key: ");
        // 19 is the length of "Sec-WebSocket-Key: ", so this takes the text from there to the end
        // of the line.
        if (at != std::string::npos)
            key = request.substr(at + 19, request.find("\r\n", at) - at - 19);
        return true;
    }
    // Needs the key that accept_request has read, since the accept value is computed from it.
    std::string answer_101(const std::string& after = "") const {
        return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Accept: " +
               vfnet::http::accept_for(key) + "\r\n\r\n" + after;
    }
    bool open(const std::string& after = "") { return accept_request() && write(answer_101(after)); }
    bool write(const std::string& bytes) const { return write_all(fd, bytes); }

    // Parses from the start of the buffer each time and removes nothing until a frame is complete,
    // so a frame may arrive in pieces. On false, f may already hold parts of an incomplete frame.
    bool read_frame(ClientFrame& f, int wait_ms = 5000) {
        for (;;) {
            if (in.size() >= 2) {
                auto* p = reinterpret_cast<const unsigned char*>(in.data());
                // The low 7 bits are the length itself up to 125; 126 and 127 mean that 2 or 8
                // length bytes follow.
                std::size_t n = p[1] & 0x7F, head = 2;
                f.length_bytes = n == 126 ? 2 : n == 127 ? 8 : 0;
                if (in.size() >= 2 + std::size_t(f.length_bytes)) {
                    if (f.length_bytes) {
                        n = 0;
                        // Highest byte first: 0x01, 0x2C gives 1 << 8 | 44 = 300.
                        for (int i = 0; i < f.length_bytes; ++i)
                            n = n << 8 | p[2 + i];
                    }
                    head += f.length_bytes;
                    f.masked = p[1] & 0x80;
                    std::size_t key_bytes = f.masked ? 4 : 0;
                    if (in.size() >= head + key_bytes + n) {
                        f.fin = p[0] & 0x80;
                        f.opcode = p[0] & 0x0F;
                        f.key = in.substr(head, key_bytes);
                        f.payload = in.substr(head + key_bytes, n);
                        // Byte i was masked with key byte i mod 4, and the same XOR restores it.
                        for (std::size_t i = 0; f.masked && i < n; ++i)
                            f.payload[i] ^= f.key[i & 3];
                        in.erase(0, head + key_bytes + n);
                        return true;
                    }
                }
            }
            // The wait starts anew with each read, so it limits the silence and not the total
            // time.
            if (!read_more(fd, in, wait_ms))
                return false;
        }
    }
    // True when the client closes its end within the wait (bytes before the
    // end are kept for read_frame).
    bool sees_end(int wait_ms = 5000) {
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, wait_ms) != 1)
                return false;
            char buf[65536];
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n == 0)
                return true;
            // A reset connection is an error here and doesn't count as a proper close.
            if (n < 0)
                return false;
            in.append(buf, std::size_t(n));
        }
    }

    Listener listener;
    int fd = -1;
    std::string in;  // bytes from the client not yet taken
    std::string request;
    std::string key;
};

// Waits (boundedly) until the condition holds.
inline bool eventually(const std::function<bool()>& ok, int wait_ms = 5000) {
    // Real time, so the limit works even while a test has replaced vfnet::steady_ms.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (!ok()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline bool ended(const vfnet::http::Socket& s, int wait_ms = 5000) {
    return eventually([&] { return s.state() == vfnet::http::Socket::ended; }, wait_ms);
}

}  // namespace qvtest
