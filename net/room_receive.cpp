// Receiving on the lobby-matched link: telling datagrams apart, the sender
// rules, candidate learning, the upgrade probe and answer, the move back,
// and the direct sends that share the per-address counters.
#include "net/room_link.h"

#include "net/clock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vfnet {

namespace {

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

}  // namespace

// Only new addresses beyond 32 fall into the shared entries, which aren't counted themselves, so
// the map holds at most 34. References stay valid as the map grows, but not after take_candidates
// clears it.
RoomLink::Counters& RoomLink::counter(bool relayed, const std::string& address) {
    auto& c = state->counters;
    std::string prefix = relayed ? "r " : "d ";
    auto found = c.find(prefix + address);
    if (found != c.end())
        return found->second;
    // Every source port of a known host would otherwise get an entry of its own.
    size_t real = c.size() - c.count("d others") - c.count("r others");
    if (real >= kMaxCounters)
        return c[prefix + "others"];
    return c[prefix + address];
}

// Every unexpected datagram is counted, but only the first three distinct senders are kept by
// name.
void RoomLink::record_unexpected(const Target& sender) {
    State& s = *state;
    s.unexpected_count++;
    std::string text = (sender.relayed ? "relayed " : "") + sender.address;
    if (s.unexpected_senders.size() < 3 && !contains(s.unexpected_senders, text))
        s.unexpected_senders.push_back(text);
}

// Direct paths come first, then the same candidates through this side's relay once it is ready.
// Private addresses are skipped there because a relay outside the LAN can't reach them. One
// private and one public candidate with a ready relay give three targets. With relay_only the list
// is empty until the relay is ready.
std::vector<RoomLink::Target> RoomLink::targets() const {
    std::vector<Target> out;
    if (!state->relay_only)
        for (auto& c : state->candidates)
            out.push_back({c, false});
    if (state->relay_state == 2)
        for (auto& c : state->candidates)
            if (!is_private_address(c))
                out.push_back({c, true});
    return out;
}

// sent counts attempts, so it includes those that also raise send_failed. last_error is written
// only when the send call fails and isn't reset by a later success.
void RoomLink::send_direct(const std::string& address, const void* data, size_t length) {
    Counters& c = counter(false, address);
    c.sent++;
    sockaddr_storage a;
    socklen_t n;
    if (state->socket < 0 || !parse_address(address, state->dual_stack, a, n)) {
        c.send_failed++;
        return;
    }
    if (room_sendto(state->socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), n) < 0) {
        c.send_failed++;
        c.last_error = errno;
    }
}

// Compares hosts without ports, because address translation may give the peer a source port it
// never listed.
bool RoomLink::known_host(const std::string& address) const {
    std::string host = host_part(address);
    for (auto& c : state->candidates)
        if (host_part(c) == host)
            return true;
    return false;
}

// Stricter than known_host: address and port must match a candidate exactly, and neither relay
// counts.
bool RoomLink::direct_candidate(const Target& t) const {
    if (t.relayed || t.address == state->peer_relay)
        return false;
    return contains(state->candidates, t.address);
}

// Goes back to the kept relay path when the direct one has been silent for over two seconds. After
// the swap fallback holds the direct path, so late packets from it are still accepted. A set
// reverted_after_ms blocks another move in either direction.
void RoomLink::revert_check(double now) {
    State& s = *state;
    if (s.settled && s.fallback_kept && s.reverted_after_ms < 0 && !s.target.relayed &&
        s.target.address != s.peer_relay && through_relay_target(s.fallback) && now - s.direct_heard_ms > 2000) {
        std::swap(s.target, s.fallback);
        s.reverted_after_ms = now - s.settled_ms;
        s.upgrade_until_ms = 0;
    }
}

bool RoomLink::receive(std::vector<unsigned char>& into) {
    if (state->socket < 0)
        return false;
    step();
    uint8_t buffer[2048];
    // Looking at no more than 256 datagrams keeps a flood of unwanted ones from holding the caller
    // here.
    for (int looked = 0; looked < 256; ++looked) {
        sockaddr_storage from{};
        socklen_t from_length = sizeof from;
        ssize_t n = ::recvfrom(state->socket, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                               &from_length);
        if (n < 0) {
            // ECONNREFUSED reports an earlier send that was turned away, not the end of the queue,
            // so reading goes on.
            if (errno == ECONNREFUSED || errno == EINTR)
                continue;
            // Checked only once the queue is empty. Direct packets still waiting would refresh
            // direct_heard_ms, and checking earlier could leave a working path after a pause in
            // the caller.
            revert_check(steady_ms());
            return false;
        }
        if (take_datagram(buffer, size_t(n), {address_text(from), false}, into))
            return true;
    }
    return false;
}

bool RoomLink::take_datagram(const uint8_t* data, size_t length, Target sender, std::vector<unsigned char>& into) {
    State& s = *state;
    // Declared out here because data points into it after unwrapping and is used until the end of
    // the method.
    StunMessage unwrapped;
    if (stun_shaped(data, length)) {
        StunMessage m;
        if (!StunMessage::decode(data, length, m))
            return false;
        // Only a data indication from the relay server carries a peer's packet; other STUN
        // messages go to handle_stun and never reach the session. The comparison is by text, so
        // relay_server must be in the form address_text writes.
        if (m.type != kDataIndication || sender.address != s.relay_server) {
            handle_stun(data, length, sender.address);
            return false;
        }
        const StunAttribute* payload = m.find(kData);
        StunAddress peer;
        if (!payload || !m.address(kXorPeerAddress, peer) || payload->value.size() > 2048)
            return false;
        unwrapped = std::move(m);
        // The attribute is looked up again because the pointer found before the move belonged to
        // m.
        data = unwrapped.find(kData)->value.data();
        length = unwrapped.find(kData)->value.size();
        sender = {normalise_address(peer.text()), true};
    }
    if (length < 4 || std::memcmp(data, "VFN", 3) != 0) {
        record_unexpected(sender);
        return false;
    }
    char kind = char(data[3]);
    if (!known_host(sender.address)) {
        record_unexpected(sender);
    } else {
        Counters& c = counter(sender.relayed, sender.address);
        if (kind == 'Q')
            c.got_knocks++;
        else
            c.got++;
        // The joining side learns a new port of a known direct host, as address translation can
        // produce. The count is tested before it is raised, so values 0 to 3 allow four additions.
        // The relay's host is left out, since its other ports may belong to other users.
        if (!s.is_host && s.have_candidates && !s.settled && s.learned_candidates <= 3 &&
            (!s.relay_only || sender.relayed) && !contains(s.candidates, sender.address)) {
            std::string host = host_part(sender.address);
            std::string relay_host = s.peer_relay.empty() ? std::string() : host_part(s.peer_relay);
            bool peer_host = std::any_of(s.candidates.begin(), s.candidates.end(), [&](auto& c) {
                return c != s.peer_relay && host_part(c) == host &&
                       (s.peer_relay.empty() || host_part(c) != relay_host);
            });
            if (peer_host) {
                s.candidates.push_back(sender.address);
                s.learned_candidates++;
                s.permissions_wanted = true;
            }
        }
    }
    // Placed after the counting, so direct arrivals still show up in the counters although
    // relay_only drops them.
    if (s.relay_only && !sender.relayed)
        return false;
    double now = steady_ms();
    if (kind == 'U' || kind == 'A') {
        if (length != 16 || s.relay_only || !s.settled || !direct_candidate(sender))
            return false;
        if (kind == 'U') {
            uint8_t answer[16];
            std::memcpy(answer, data, 16);
            answer[3] = 'A';
            // The answer returns the 12 token bytes unchanged, with only the kind altered. The
            // sender is remembered because the peer may now move its session packets to this path,
            // and they must be accepted.
            send_direct(sender.address, answer, 16);
            if (s.upgrade_sources.size() < 8 && !contains(s.upgrade_sources, sender.address))
                s.upgrade_sources.push_back(sender.address);
            return false;
        }
        // Moves only from a relayed path, inside the window and with the matching token. Zeroing
        // upgrade_until_ms makes repeated answers harmless, and setting direct_heard_ms gives the
        // new path its full two seconds before revert_check can act.
        if (through_relay_target(s.target) && s.reverted_after_ms < 0 && now < s.upgrade_until_ms &&
            std::memcmp(data + 4, s.upgrade_token.data(), 12) == 0) {
            s.fallback = s.target;
            s.fallback_kept = true;
            s.target = {sender.address, false};
            s.upgrade_until_ms = 0;
            s.upgraded_after_ms = now - s.settled_ms;
            s.direct_heard_ms = now;
        }
        return false;
    }
    if (kind != 'P')
        return false;
    if (s.settled) {
        // The two sides don't switch paths at the same moment, so packets on the kept fallback and
        // on probed direct paths are accepted beside the target.
        bool ok = sender == s.target || (s.fallback_kept && sender == s.fallback) ||
                  (!s.relay_only && direct_candidate(sender) && contains(s.upgrade_sources, sender.address));
        if (!ok)
            return false;
        if (!sender.relayed && (s.peer_relay.empty() || sender.address != s.peer_relay))
            s.direct_heard_ms = now;
    } else if (s.is_host) {
        // Relayed packets that come too early are dropped, not queued; the host relies on later
        // ones.
        bool through = sender.relayed || (!s.peer_relay.empty() && sender.address == s.peer_relay);
        if (through && now < s.accept_after_ms)
            return false;
    } else if (!known_host(sender.address)) {
        return false;
    }
    // Until settle is called the newest accepted sender wins; afterwards an arriving packet no
    // longer changes last_sender.
    if (!s.settled) {
        s.last_sender = sender;
        s.heard = true;
    }
    into.assign(data, data + length);
    return true;
}

}  // namespace vfnet
