#pragma once
// What the online object's fuzzers share: the input read as events, an
// online object that cannot reach anything off the process (the in-process
// lobby answers its requests and sockets, no STUN or relay name is looked
// up, no datagram leaves), and the wait at the end of each input for every
// thread the input started.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fake_lobby.h"
#include "online/lobby/lobby_requests.h"
#include "online/online.h"

namespace online_fuzz {

inline void check(bool ok) {
    if (!ok)
        std::abort();
}

// The input, front to back; past its end every read gives zeros.
struct Input {
    const std::uint8_t* p;
    std::size_t left;
    std::uint32_t take(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint32_t(left ? *p : 0) << (8 * i);
            if (left) {
                ++p;
                --left;
            }
        }
        return v;
    }
    std::string text(std::size_t n) {
        n = std::min(n, left);
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        left -= n;
        return s;
    }
    // An event's bytes: a 16-bit length, then that many (or what is left).
    std::string block() { return text(take(2)); }
};

inline ssize_t no_send(int, const void*, std::size_t length, int, const sockaddr*, socklen_t) {
    return static_cast<ssize_t>(length);
}

inline bool numeric_only(const std::string& host, std::uint16_t port, bool, std::string& numeric,
                         std::uint16_t& numeric_port) {
    // Names are never looked up: only an address written as numbers passes.
    for (char c : host)
        if (!(c >= '0' && c <= '9') && c != '.')
            return false;
    numeric = host;
    numeric_port = port;
    return !host.empty();
}

inline constexpr const char* lobby = "https://lobby.test";

// Once per process: the in-process lobby, and datagrams that go nowhere.
inline void install() {
    static bool once = [] {
        fuzz_lobby::install();
        vfnet::room_sendto = no_send;
        return true;
    }();
    (void)once;
}

// An online object of this build's game that talks to nothing but the
// in-process lobby. Its log lines must stay single lines.
inline void quiet(Online& o, vfnet::Game* game) {
    o.game = game;
    o.log_sink = [](const std::string& line) { check(line.find('\n') == std::string::npos); };
    o.local.game = "vf4tuned";
    o.local.version = online_protocol_tag;
    o.local.rom = 0x0123456789abcdefull;
    o.local.name = "FUZZ";
    o.stun_name.clear();
    o.resolver = numeric_only;
    o.boot_block_source = [] { return std::vector<std::uint8_t>(64, 1); };
    o.lobby_base = lobby;
    o.settings.lobby = lobby;
}

// Every request, stream, socket and counted thread of this input ended.
inline void settle() { check(fuzz_lobby::settle(&online_threads)); }

// The object stopped and every thread it started ended, the lobby's
// scripts not taken forgotten.
inline void finish(Online& o) {
    settle();
    o.stop();
    settle();
    fuzz_lobby::clear();
}

}  // namespace online_fuzz
