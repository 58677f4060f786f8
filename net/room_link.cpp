// The lobby-matched link: its port, this side's candidates, the peer's
// candidates, sending, settling and the small queries.
#include "net/room_link.h"

#include "net/clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace vfnet {

// A replacement must return a negative value and set errno on failure, because send_direct stores
// errno in the counters.
SendToFn room_sendto = [](int socket, const void* data, size_t length, int flags, const sockaddr* to,
                          socklen_t to_length) -> ssize_t {
    return ::sendto(socket, data, length, flags, to, to_length);
};

RoomLink::RoomLink() : state(new State) { state->started_ms = steady_ms(); }

// The link owns both the socket and state. The refresh has to go out before the socket is closed,
// and state must outlive both steps.
RoomLink::~RoomLink() {
    if (state->socket >= 0) {
        if (state->relay_state == 2)
            send_refresh(0);  // releases the allocation; no answer is awaited
        ::close(state->socket);
    }
    delete state;
}

// Binds to every local address with port 0, so the system picks a free port that local_port reads
// back. The socket is stored before bind; if bind fails it stays in state and the destructor
// closes it.
bool RoomLink::open_port(std::string& error) {
    UdpSocket s;
    if (!open_udp_socket(s, error))
        return false;
    state->socket = s.socket;
    state->dual_stack = s.dual_stack;
    sockaddr_storage a{};
    socklen_t len;
    if (s.dual_stack) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_any;
        len = sizeof v6;
    } else {
        auto& v4 = reinterpret_cast<sockaddr_in&>(a);
        v4.sin_family = AF_INET;
        v4.sin_addr.s_addr = htonl(INADDR_ANY);
        len = sizeof v4;
    }
    if (::bind(state->socket, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        error = std::string("Couldn't open a port: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Returns 0 without a socket or when the query fails; port_of refuses 0, so such a candidate is
// never usable.
uint16_t RoomLink::local_port() const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (state->socket < 0 || getsockname(state->socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6&>(a).sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in&>(a).sin_port);
}

// Asks for IPv4 first and for IPv6 only when that finds nothing, then takes the first result.
// getaddrinfo can block while it waits for an answer. Empty means neither family resolved.
std::string RoomLink::resolve(const std::string& host, int port) {
    std::string service = std::to_string(port);
    for (int family : {AF_INET, AF_INET6}) {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
            continue;
        sockaddr_storage a{};
        std::memcpy(&a, found->ai_addr, std::min<size_t>(found->ai_addrlen, sizeof a));
        freeaddrinfo(found);
        return address_text(a);
    }
    return {};
}

// An empty address changes nothing. Otherwise the binding exchange starts afresh, with its send
// count and due time cleared. started_ms is shared with set_relay, so whichever is called later
// restarts it.
void RoomLink::set_stun_server(const std::string& address) {
    if (address.empty())
        return;
    state->stun_server = address;
    state->binding_done = false;
    state->started_ms = steady_ms();
    state->binding_sends = 0;
    state->next_binding_ms = 0;
}

// Puts the relay into the asking state. The id, key and request of an earlier allocation are
// dropped because they belong to the former server and credentials.
void RoomLink::set_relay(const std::string& address, const std::string& user, const std::string& credential) {
    if (address.empty())
        return;
    State& s = *state;
    s.relay_server = address;
    s.relay_user = user;
    s.relay_credential = credential;
    s.relay_state = 1;
    s.started_ms = steady_ms();
    s.allocate_sends = 0;
    s.next_allocate_ms = 0;
    s.have_allocate_id = false;
    s.relay_key.clear();
    s.allocate_request.clear();
}

// Call after open_port, or the LAN entry carries port 0. The LAN address comes first, and the
// public one is left out when it is the same text, as on a machine without address translation.
// With relay_only the list is empty, so neither address is disclosed.
std::vector<std::string> RoomLink::local_candidates() const {
    std::vector<std::string> out;
    if (state->relay_only)
        return out;
    std::string lan = local_ipv4();
    if (!lan.empty())
        out.push_back(lan + ":" + std::to_string(local_port()));
    if (!state->public_address.empty() && (out.empty() || out[0] != state->public_address))
        out.push_back(state->public_address);
    return out;
}

// The public address serves as the key, so there is nothing to offer until it is known.
std::string RoomLink::masked_lan_candidate() const {
    if (state->relay_only || state->public_address.empty())
        return {};
    std::string lan = local_ipv4();
    if (lan.empty())
        return {};
    return mask_lan_candidate(lan + ":" + std::to_string(local_port()), state->public_address);
}

std::string RoomLink::relay_text() const { return state->relay_state == 2 ? state->relayed_address : std::string(); }

// Replaces the peer's candidates and starts a new attempt. Decoded LAN entries go first so that
// the limit of eight can't crowd them out. Masked entries are then skipped whether or not they
// could be decoded, since their literal IPv6 text is no real destination.
void RoomLink::take_candidates(const std::vector<std::string>& entries, const std::string& relay, bool is_host) {
    State& s = *state;
    s.candidates.clear();
    std::vector<std::string> combined;
    if (!s.public_address.empty())
        for (auto& e : entries) {
            std::string d = unmask_lan_candidate(e, s.public_address);
            if (!d.empty())
                combined.push_back(d);
        }
    for (auto& e : entries)
        if (e.rfind("[2001:db8:5646:", 0) != 0)
            combined.push_back(e);
    // normalise_address returns empty for bad text, hence the first test. parse_address then drops
    // addresses this socket can't carry, such as IPv6 on an IPv4 socket.
    auto acceptable = [&](const std::string& text) {
        sockaddr_storage a;
        socklen_t n;
        return !text.empty() && usable_candidate(text, s.allow_loopback) && parse_address(text, s.dual_stack, a, n) &&
               std::find(s.candidates.begin(), s.candidates.end(), text) == s.candidates.end();
    };
    for (auto& e : combined) {
        std::string n = normalise_address(e);
        if (s.candidates.size() < 8 && acceptable(n))
            s.candidates.push_back(n);
    }
    s.peer_relay.clear();
    std::string r = normalise_address(relay);
    // The relay is added outside the limit of eight, so a full list still gets it as a ninth
    // entry. If its text is already listed, peer_relay stays empty and the address counts as
    // direct.
    if (acceptable(r)) {
        s.candidates.push_back(r);
        s.peer_relay = r;
    }
    double now = steady_ms();
    s.is_host = is_host;
    s.have_candidates = !s.candidates.empty();
    s.heard = false;
    s.settled = false;
    s.learned_candidates = 0;
    s.permissions_wanted = true;
    s.probe_until_ms = now + 30000;
    s.next_probe_ms = 0;
    s.counters.clear();
    s.unexpected_count = 0;
    s.unexpected_senders.clear();
    bool other =
        std::any_of(s.candidates.begin(), s.candidates.end(), [&](const std::string& c) { return c != s.peer_relay; });
    // A host with a direct candidate to wait for turns away relayed session packets for 1.5
    // seconds, so a direct path can be heard first. At now = 10000 they are accepted from 11500.
    // With only the relay listed the value is 0 and nothing is delayed.
    s.accept_after_ms = is_host && !s.relay_only && other ? now + 1500 : 0;
    step();
}

// With no candidates and nothing heard, send has no destination on either side until
// take_candidates runs again.
void RoomLink::clear() {
    state->candidates.clear();
    state->heard = false;
    state->settled = false;
    state->have_candidates = false;
}

// Before settling, the host answers only the latest accepted sender and drops data while it has
// heard nobody. The other side sends a copy to every target, since it can't tell yet which path
// works.
void RoomLink::send(const void* data, int length) {
    if (length < 0)
        return;
    State& s = *state;
    if (s.settled) {
        send_to(s.target, data, size_t(length));
    } else if (s.is_host) {
        if (s.heard)
            send_to(s.last_sender, data, size_t(length));
    } else {
        for (auto& t : targets())
            send_to(t, data, size_t(length));
    }
}

// A path is relayed in two ways: sent through this side's relay, or sent straight to the address
// the peer's relay gave it.
bool RoomLink::through_relay_target(const Target& t) const {
    return t.relayed || (!state->peer_relay.empty() && t.address == state->peer_relay);
}

// Fixes the path to the last accepted sender. Repeated calls, or calls before anything was heard,
// do nothing. The two after_ms fields use -1 for "not happened", because 0 is a possible elapsed
// time.
void RoomLink::settle() {
    State& s = *state;
    if (s.settled || !s.heard)
        return;
    s.target = s.last_sender;
    s.settled = true;
    s.settled_ms = steady_ms();
    s.fallback_kept = false;
    s.upgrade_sources.clear();
    s.upgraded_after_ms = -1;
    s.reverted_after_ms = -1;
    s.upgrade_until_ms = 0;
    bool other =
        std::any_of(s.candidates.begin(), s.candidates.end(), [&](const std::string& c) { return c != s.peer_relay; });
    // Settling on a relay opens a ten-second window for moving to a direct path, provided a direct
    // candidate exists. The fresh token ties answers in take_datagram to this attempt.
    if (!s.relay_only && through_relay_target(s.target) && other) {
        s.upgrade_token = random_id();
        s.upgrade_until_ms = s.settled_ms + 10000;
        s.next_upgrade_ms = 0;
    }
}

bool RoomLink::through_relay() const { return state->settled && through_relay_target(state->target); }

// Counter keys are "d " or "r " plus the address, so substr(2) gives the address. The shared "d
// others" entry never looks private and is passed over.
bool RoomLink::lan_blocked() const {
    for (auto& [key, c] : state->counters)
        if (key.rfind("d ", 0) == 0 && is_private_address(key.substr(2)) && c.send_failed > 0 &&
            c.last_error == EHOSTUNREACH)
            return true;
    return false;
}

// Knocks don't raise got, so a knock alone isn't enough. The exact address and port must be a
// candidate, which includes ports learned in take_datagram.
bool RoomLink::direct_on_lan() const {
    for (auto& [key, c] : state->counters)
        if (key.rfind("d ", 0) == 0 && c.got > 0 && is_private_address(key.substr(2)) &&
            std::find(state->candidates.begin(), state->candidates.end(), key.substr(2)) != state->candidates.end())
            return true;
    return false;
}

std::string RoomLink::path_label() const {
    if (!state->settled)
        return "no way yet";
    return (state->target.relayed ? "through this side's relay to " : "to ") + state->target.address;
}

}  // namespace vfnet
