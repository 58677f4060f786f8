// The link's STUN and TURN client: Binding, Allocate with long-term
// credentials, Refresh, CreatePermission, Send indications, the answers, and
// the periodic step that also drives knocks and upgrade probes.
#include "net/room_link.h"

#include "net/clock.h"

#include <algorithm>
#include <cmath>

namespace vfnet {

namespace {

// Asks the relay for an address, keeps it alive and carries packets through it over the link's one
// socket. step is the clock: on each call it sends what has come due. Signed relay requests go
// through issue, which files their ids in transactions; handle_stun and handle_relay_answer match
// answers to them by id. relay_state moves from 1 (asking) to 2 (ready) or 3 (failed). A challenge
// from the relay replaces the nonce and key, which must happen before the request is sent anew.
const uint8_t kKnock[8] = {'V', 'F', 'N', 'Q', 0, 0, 0, 0};

}  // namespace

void RoomLink::send_raw(const std::string& address, const std::vector<uint8_t>& bytes) {
    sockaddr_storage a;
    socklen_t n;
    if (state->socket < 0 || !parse_address(address, state->dual_stack, a, n))
        return;
    // Errors are left to the resend rules.
    room_sendto(state->socket, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), n);
}

// Files a request so that its answer can be matched by id. Filing a known id again only renews its
// order; a new id past kMaxPending pushes out the entry with the lowest order, whose answer is
// then ignored.
void RoomLink::remember_pending(const StunId& id, uint16_t method) {
    auto& t = state->transactions;
    t[id] = {method, ++state->request_order};
    if (t.size() > kMaxPending)
        t.erase(std::min_element(t.begin(), t.end(), [](auto& a, auto& b) { return a.second.order < b.second.order; }));
}

void RoomLink::send_request(StunMessage m) { issue(std::move(m), nullptr); }

StunId RoomLink::issue(StunMessage m, const StunAddress* peer) {
    State& s = *state;
    m.id = random_id();
    if (peer)
        m.add_peer(*peer);  // the IPv6 form is XORed with the id, so it goes in after it
    // Until the relay's first challenge there is no key, and the request goes out without login
    // attributes. Afterwards each request carries the newest nonce.
    if (!s.relay_key.empty()) {
        m.add(kUsername, s.relay_user);
        m.add(kRealm, s.relay_realm);
        m.add(kNonce, s.relay_nonce);
    }
    remember_pending(m.id, m.type);
    std::vector<uint8_t> bytes = m.encode(s.relay_key);
    send_raw(s.relay_server, bytes);
    // The encoded Allocate is kept so that step can resend the same bytes under the same id: an
    // answer to any of the copies then still matches.
    if (m.type == kAllocateRequest) {
        s.allocate_request = std::move(bytes);
        s.allocate_id = m.id;
        s.have_allocate_id = true;
    }
    return m.id;
}

void RoomLink::send_allocate() {
    StunMessage m;
    m.type = kAllocateRequest;
    m.add(kRequestedTransport, std::vector<uint8_t>{17, 0, 0, 0});
    m.add_u32(kLifetime, 600);
    // Noted before sending, because a 401 means "log in first" for an unsigned request but "login
    // refused" for a signed one.
    state->allocate_signed = !state->relay_key.empty();
    send_request(std::move(m));
    state->next_allocate_ms = steady_ms() + 500;
}

void RoomLink::send_refresh(uint32_t lifetime_s) {
    StunMessage m;
    m.type = kRefreshRequest;
    m.add_u32(kLifetime, lifetime_s);
    send_request(std::move(m));
}

// Asks the relay to let one peer's packets through. Private addresses and text that doesn't parse
// are skipped without an event. The peer is filed under the request's id, since the answer itself
// is only matched by id.
void RoomLink::send_permission(const std::string& peer) {
    StunAddress a;
    if (is_private_address(peer) || !StunAddress::from_text(peer, a))
        return;
    StunMessage m;
    m.type = kPermissionRequest;
    StunId id = issue(std::move(m), &a);
    auto& pp = state->permission_peers;
    // issue has just raised request_order, so this entry gets the same order as its transaction
    // and both maps drop their oldest by the same measure.
    pp[id] = {peer, state->request_order};
    if (pp.size() > kMaxPending)
        pp.erase(
            std::min_element(pp.begin(), pp.end(), [](auto& x, auto& y) { return x.second.order < y.second.order; }));
}

// Keeps at most 12 events for the path report and drops exact repeats, so a permission renewed
// every few minutes doesn't fill the list.
void RoomLink::relay_event(const std::string& text, const std::string& address, const std::string& detail) {
    auto& e = state->relay_events;
    RelayEvent ev{text, address, detail};
    if (e.size() < 12 && std::find(e.begin(), e.end(), ev) == e.end())
        e.push_back(std::move(ev));
}

void RoomLink::relay_fails(const std::string& text) {
    relay_event(text, "", "");
    state->relay_state = 3;
}

// Plans the next Refresh. A lifetime of 600 s gives 300 s from now, as long as kMinRefreshHalfS is
// no larger than that.
void RoomLink::schedule_refresh(double now) {
    // Half the granted lifetime, however short the relay made it.
    double half_s = std::max(state->relay_lifetime_s / 2, kMinRefreshHalfS);
    state->next_refresh_ms = now + half_s * 1000;
}

void RoomLink::send_to(const Target& t, const void* data, size_t length) {
    if (!t.relayed) {
        send_direct(t.address, data, length);
        return;
    }
    counter(true, t.address).sent++;
    StunAddress peer;
    if (!StunAddress::from_text(t.address, peer))
        return;
    // An indication gets no answer in STUN, so its id isn't filed in transactions and a lost one
    // isn't resent here.
    StunMessage m;
    m.type = kSendIndication;
    m.id = random_id();
    m.add_peer(peer);
    auto* p = static_cast<const uint8_t*>(data);
    m.add(kData, std::vector<uint8_t>(p, p + length));
    send_raw(state->relay_server, m.encode());
}

void RoomLink::step() {
    State& s = *state;
    double now = steady_ms();
    // 1. A stall of the program is not silence of the direct way.
    if (s.last_step_ms > 0 && now - s.last_step_ms > 250)
        s.direct_heard_ms += now - s.last_step_ms;
    // The gap was added to direct_heard_ms first: after a stall of 900 ms the direct way counts as
    // heard 900 ms later than before, so the stall doesn't add to its silence.
    s.last_step_ms = now;
    // 2. Binding.
    if (!s.binding_done && now >= s.next_binding_ms) {
        // Up to 12 Bindings, 250 ms apart, each with an id of its own. The next due time after the
        // last one ends the attempt, so the last still has its 250 ms to be answered.
        if (s.binding_sends < 12) {
            s.binding_sends++;
            StunMessage m;
            m.type = kBindingRequest;
            m.id = random_id();
            remember_pending(m.id, 1);
            send_raw(s.stun_server, m.encode());
            s.next_binding_ms = now + 250;
        } else {
            s.binding_done = true;
        }
    }
    // 3. Asking the relay.
    if (s.relay_state == 1 && now >= s.next_allocate_ms) {
        bool give_up = false;
        if (s.allocate_sends == 0) {
            s.first_allocate_ms = now;
            s.allocate_sends = 1;
        } else {
            // The counter includes the first send, so eight Allocates go out 500 ms apart and the
            // ninth due time gives up, about 4 s after the first when no challenge comes.
            give_up = s.allocate_sends >= 8;
            s.allocate_sends++;
        }
        if (give_up) {
            relay_fails("the relay didn't answer");
        } else if (s.allocate_request.empty()) {
            send_allocate();
        } else {
            send_raw(s.relay_server, s.allocate_request);
            // Filed again because newer requests may have pushed this id out in the meantime;
            // without the entry a late answer would be ignored.
            remember_pending(s.allocate_id, kAllocateRequest);
            s.next_allocate_ms = now + 500;
        }
    }
    // 4. Keeping the relay.
    if (s.relay_state == 2) {
        if (now >= s.next_refresh_ms) {
            // Asks for the same lifetime again. The retry below is a quarter of it, held between 1
            // and 20 s: 40 s gives 10 s, 600 s gives 20 s. A success replaces this time through
            // schedule_refresh.
            send_refresh(uint32_t(std::max(0.0, std::floor(s.relay_lifetime_s))));
            // The retry must come before a short lifetime runs out.
            s.next_refresh_ms = now + std::min(20000.0, std::max(1000.0, s.relay_lifetime_s * 250));
        }
        // A TURN permission lasts five minutes, so renewing after four keeps it from lapsing.
        // permissions_wanted asks at once instead of waiting for that.
        if (s.have_candidates && (s.permissions_wanted || now - s.permissions_ms > 240000)) {
            std::vector<std::string> peers = s.candidates;
            for (auto& c : peers)
                send_permission(c);
            s.permissions_wanted = false;
            s.permissions_ms = now;
        }
    }
    // 5. The STUN window.
    if (now - s.started_ms > 4000) {
        s.binding_done = true;
        // Ends the asking by time as well as by count, since a challenge can pull the count back.
        // An Allocate that was never sent can't time out here.
        if (s.relay_state == 1 && s.relayed_address.empty() && s.allocate_sends > 0 && now - s.first_allocate_ms > 6000)
            relay_fails("the relay didn't answer in time");
    }
    // 6. Knocks.
    if (s.is_host && s.have_candidates && !s.settled && now < s.probe_until_ms && now >= s.next_probe_ms) {
        for (auto& t : targets())
            send_to(t, kKnock, sizeof kKnock);
        s.next_probe_ms = now + 150;
    }
    // 7. Upgrade probes.
    if (s.settled && !s.relay_only && through_relay_target(s.target) && now < s.upgrade_until_ms &&
        now >= s.next_upgrade_ms) {
        uint8_t probe[16] = {'V', 'F', 'N', 'U'};
        // The token goes behind the four letters, so it may be at most 12 bytes long; a shorter
        // one leaves zeros at the end.
        std::copy(s.upgrade_token.begin(), s.upgrade_token.end(), probe + 4);
        std::vector<std::string> peers = s.candidates;
        for (auto& c : peers)
            if (c != s.peer_relay)
                send_direct(c, probe, sizeof probe);
        s.next_upgrade_ms = now + 100;
    }
}

void RoomLink::handle_stun(const uint8_t* data, size_t length, const std::string& sender) {
    State& s = *state;
    StunMessage m;
    if (!StunMessage::decode(data, length, m))
        return;
    // Only an id still pending counts, so a repeated Binding answer changes nothing. The XORed
    // address is tried first, the plain one when that is absent.
    if (sender == s.stun_server && m.type == kBindingSuccess && s.transactions.count(m.id)) {
        s.transactions.erase(m.id);
        StunAddress a;
        if (m.address(kXorMappedAddress, a) || m.address(kMappedAddress, a))
            s.public_address = normalise_address(a.text());
        s.binding_done = true;
        return;
    }
    if (sender == s.relay_server && m.type != kDataIndication)
        handle_relay_answer(data, length, m);
}

void RoomLink::handle_relay_answer(const uint8_t* data, size_t length, const StunMessage& m) {
    State& s = *state;
    auto pending = s.transactions.find(m.id);
    if (pending == s.transactions.end())
        return;
    int code = m.error_code();
    bool credentials_asked = code == 401 || code == 438;
    // The 401 and 438 answers pass because the relay can't sign them with an agreed key. Any other
    // answer that fails the check returns before the erase, so the request stays pending for the
    // real one.
    if (!s.relay_key.empty() && !credentials_asked && !stun_integrity_ok(data, length, m, s.relay_key))
        return;
    uint16_t method = pending->second.method;
    s.transactions.erase(pending);
    std::string peer;
    // Taken out for every kind of outcome, and peer keeps the address for the retry and the event
    // texts below.
    auto pp = s.permission_peers.find(m.id);
    if (pp != s.permission_peers.end()) {
        peer = pp->second.address;
        s.permission_peers.erase(pp);
    }
    // Only the answer to the newest Allocate counts, and only while still asking; an answer to one
    // replaced after a challenge is dropped.
    if (method == kAllocateRequest && (s.relay_state != 1 || !s.have_allocate_id || m.id != s.allocate_id))
        return;
    double now = steady_ms();
    std::string code_text = std::to_string(code);
    if (credentials_asked) {
        std::string realm = m.text(kRealm), nonce = m.text(kNonce);
        if (nonce.empty()) {
            if (method == kAllocateRequest)
                relay_fails("the relay refused this side: " + code_text);
            return;
        }
        // A signed request refused with 401 under the same realm would fail again with the same
        // login. A 438 or a changed realm goes on to a retry with the new nonce.
        if (method == kAllocateRequest && code == 401 && s.allocate_signed && realm == s.relay_realm) {
            relay_fails("the relay refused the login");
            return;
        }
        if (!realm.empty())
            s.relay_realm = realm;
        s.relay_nonce = nonce;
        s.relay_key = stun_long_term_key(s.relay_user, s.relay_realm, s.relay_credential);
        if (method == kAllocateRequest) {
            // Holding the count to 4 leaves the newly signed request four resends before the limit
            // of 8, even if the unsigned one used up seven.
            s.allocate_sends = std::min(s.allocate_sends, 4);
            send_allocate();
        } else if (method == kPermissionRequest) {
            if (!peer.empty())
                send_permission(peer);
        } else if (method == kRefreshRequest) {
            send_refresh(uint32_t(std::max(0.0, std::floor(s.relay_lifetime_s))));
        }
        return;
    }
    uint32_t lifetime;
    StunAddress a;
    switch (m.type) {
        case kAllocateSuccess:
            if (m.address(kXorRelayedAddress, a))
                s.relayed_address = normalise_address(a.text());
            if (s.public_address.empty() && m.address(kXorMappedAddress, a))
                s.public_address = normalise_address(a.text());
            if (m.lifetime(lifetime))
                s.relay_lifetime_s = lifetime;
            // A success that leaves no relayed address is a failure, as the peer would have
            // nothing to send to.
            s.relay_state = s.relayed_address.empty() ? 3 : 2;
            schedule_refresh(now);
            s.permissions_wanted = s.have_candidates;
            break;
        case kRefreshSuccess:
            // A granted lifetime of zero is ignored and the earlier value stays, so the next
            // refresh doesn't ask for zero, which in TURN means giving the allocation up.
            if (m.lifetime(lifetime) && lifetime > 0)
                s.relay_lifetime_s = lifetime;
            schedule_refresh(now);
            break;
        case kPermissionSuccess:
            s.permissions_ms = now;
            relay_event("the relay let through ", peer, "");
            break;
        case kAllocateError: relay_fails("the relay refused this side: " + code_text); break;
        case kRefreshError:
            relay_event("the relay refused to keep it: " + code_text, "", "");
            s.relayed_address.clear();
            s.relay_state = 3;
            break;
        case kPermissionError: relay_event("the relay refused ", peer, ": " + code_text); break;
        default: break;
    }
}

}  // namespace vfnet
