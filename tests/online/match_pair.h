#pragma once
// Two online objects in one thread on FakeGames and the virtual clock: one
// hosts on a loopback port, the other joins it directly or through the test
// relay. Each side ticks every pass and steps once per due field.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "online/online.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_match.h"
#include "tests/support/net_relay.h"

namespace qv::online_test {

// A port nobody holds just now (the system's pick, let go at once).
inline int free_udp_port() {
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// Keeps this machine's own address out of the host's list.
struct NoLocalAddress {
    std::string (*saved)() = vfnet::local_ipv4_probe;
    NoLocalAddress() {
        vfnet::local_ipv4_probe = [] { return std::string(); };
    }
    ~NoLocalAddress() { vfnet::local_ipv4_probe = saved; }
};


struct Player {
    net::FakeGame game;
    Online online;
    std::vector<std::string> lines;
    double next_due = 0;
    std::uint64_t words = 0;
    std::uint16_t word = 0;
    bool stepping = true;
    bool frozen = false;  // neither ticks nor steps: a game that stopped answering

    explicit Player(std::uint64_t seed) : words(seed) {
        online.game = &game;
        online.log_sink = [this](const std::string& l) { lines.push_back(l); };
        online.local.game = "vf4 test";
        online.local.version = online_protocol_tag;
        online.local.rom = 0x1234;
        online.boot_block_source = [] { return std::vector<std::uint8_t>(3000, 7); };
    }
    std::uint16_t next_word() {
        words = words * 6364136223846793005ull + 1442695040888963407ull;
        if ((words >> 60) == 0)
            word = std::uint16_t((words >> 40) & 0x1FF);
        return word;
    }
    std::string last_message(int kind) const {
        for (auto i = online.messages.rbegin(); i != online.messages.rend(); ++i)
            if (i->kind == kind)
                return tr::render(i->line, 0);
        return "(none)";
    }
    bool logged(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
};

struct Pair {
    net::VirtualClock clock{1000};
    NoLocalAddress no_address;
    Player host{11}, guest{23};
    std::unique_ptr<net::Relay> relay;
    int port = free_udp_port();
    OnlineSettings host_settings = settings("HOST"), guest_settings = settings("GUEST");

    static OnlineSettings settings(const char* name) {
        OnlineSettings s;
        s.name = name;
        s.input_delay = 2;
        return s;
    }

    // Joins `address` when given, else the host's port on 127.0.0.1 (or
    // through a relay with these parameters).
    bool start(const net::RelayParams* through = nullptr, std::string address = {}, std::uint64_t seed = 1) {
        OnlineSettings hs = host_settings;
        hs.udp_port = port;
        tr::line why;
        if (!host.online.host(hs, why))
            return false;
        if (through)
            relay = std::make_unique<net::Relay>(std::uint16_t(port), *through, seed);
        OnlineSettings gs = guest_settings;
        gs.address = !address.empty() ? address
                     : relay           ? "127.0.0.1:" + std::to_string(relay->guest_port())
                                       : "127.0.0.1:" + std::to_string(port);
        return guest.online.join(gs, why);
    }

    void turn(Player& p) {
        if (p.frozen)
            return;
        p.online.tick(net::virtual_now_ms);
        if (p.online.mode != 3 || !p.stepping) {
            p.next_due = net::virtual_now_ms;
            return;
        }
        if (net::virtual_now_ms >= p.next_due) {
            p.next_due += 17.384;
            if (p.next_due < net::virtual_now_ms)
                p.next_due = net::virtual_now_ms;
            p.online.step(p.next_word());
        }
    }

    void pass(double ms = 2) {
        net::virtual_now_ms += ms;
        if (relay)
            relay->pump(net::virtual_now_ms);
        turn(host);
        turn(guest);
    }

    // Runs until both sides have run `frames` frames; false when a side
    // left its match or the time ran out.
    bool run_frames(std::uint32_t frames, double limit_ms) {
        const double end = net::virtual_now_ms + limit_ms;
        while (net::virtual_now_ms < end) {
            pass();
            auto* h = host.online.session.get();
            auto* g = guest.online.session.get();
            if (host.online.mode == 3 && guest.online.mode == 3 && h && g && h->frame >= frames && g->frame >= frames)
                return true;
            if ((h && h->state == 2) || (g && g->state == 2))
                return false;
        }
        return false;
    }

    std::uint32_t confirmed() const {
        const auto& h = *host.online.session;
        const auto& g = *guest.online.session;
        return std::uint32_t(std::min<std::uint64_t>(
            {h.frame, g.frame, h.peer_inputs.size(), g.peer_inputs.size(), h.rollback_from, g.rollback_from}));
    }

    // The state hashes of a straight run of the words both sides confirmed.
    std::vector<std::uint64_t> straight_run(std::uint32_t frames) const {
        net::FakeGame g;
        g.set_state_size(host.game.size);
        g.begin(host.game.begun_with);
        for (std::uint32_t f = 0; f < frames; ++f) {
            std::uint16_t pair[2] = {host.online.session->local_inputs[f], guest.online.session->local_inputs[f]};
            g.advance(pair, false);
        }
        return g.history;
    }
};

}  // namespace qv::online_test
