#pragma once
// The link between two programs that the lobby matched: candidate addresses,
// knocks, a STUN and TURN relay client, path choice with one move onto a
// direct path, and the path reports. Addresses are texts: a.b.c.d:port or
// [IPv6]:port, IPv4-mapped ones in the IPv4 form, compared exactly.

#include "net/link.h"
#include "net/stun.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace vfnet {

std::string address_text(const sockaddr_storage& address);
bool parse_address(const std::string& text, bool dual_stack, sockaddr_storage& out, socklen_t& length);
std::string normalise_address(const std::string& text);
bool usable_candidate(const std::string& text, bool allow_loopback);
bool is_private_address(const std::string& text);
std::string host_part(const std::string& text);

// The masked LAN candidate. It only keeps the address from being read at a
// glance: anyone who also has the sender's public candidate (offered in the
// same list) and this program's label can decode it. Hiding the address
// rests on relay_only.
uint64_t lan_key(const std::string& address);
uint16_t lan_check(uint32_t ip, uint16_t port);
std::string mask_lan_candidate(const std::string& lan, const std::string& public_address);
// The decoded a.b.c.d:port, or empty when the entry is not a masked
// candidate this reader can read.
std::string unmask_lan_candidate(const std::string& entry, const std::string& public_address);

// sendto behind a seam, so that tests can inject send errors without sending
// to a real local network.
using SendToFn = ssize_t (*)(int socket, const void* data, size_t length, int flags, const sockaddr* to,
                             socklen_t to_length);
extern SendToFn room_sendto;

class RoomLink : public Link {
public:
    struct Target {
        std::string address;
        bool relayed = false;
        bool operator==(const Target& o) const { return address == o.address && relayed == o.relayed; }
    };

    struct Counters {
        uint32_t sent = 0;
        uint32_t send_failed = 0;
        uint32_t got = 0;
        uint32_t got_knocks = 0;
        int last_error = 0;
    };

    struct RelayEvent {
        std::string text, address, detail;
        bool operator==(const RelayEvent& o) const {
            return text == o.text && address == o.address && detail == o.detail;
        }
    };

    // Pending requests keep the order they were sent in, so that a full map
    // drops the oldest one rather than the pending Allocate or Refresh.
    struct Pending {
        uint16_t method = 0;
        uint64_t order = 0;
    };
    struct PendingPeer {
        std::string address;
        uint64_t order = 0;
    };

    struct State {
        int socket = -1;
        bool dual_stack = true;
        double started_ms = 0;
        std::string stun_server;
        std::string public_address;
        int32_t binding_sends = 0;
        double next_binding_ms = 0;
        bool binding_done = true;
        int32_t relay_state = 0;  // 0 none, 1 asking, 2 ready, 3 failed
        std::string relay_server, relay_user, relay_credential, relay_realm, relay_nonce, relayed_address;
        std::vector<uint8_t> relay_key;
        int32_t allocate_sends = 0;
        StunId allocate_id{};
        bool have_allocate_id = false;
        std::vector<uint8_t> allocate_request;
        bool allocate_signed = false;
        double first_allocate_ms = 0, next_allocate_ms = 0, next_refresh_ms = 0, permissions_ms = 0;
        bool permissions_wanted = false;
        double relay_lifetime_s = 600;
        std::map<StunId, Pending> transactions;
        std::map<StunId, PendingPeer> permission_peers;
        std::map<std::string, Counters> counters;
        std::vector<RelayEvent> relay_events;
        uint32_t unexpected_count = 0;
        std::vector<std::string> unexpected_senders;
        bool is_host = false;
        bool have_candidates = false;
        bool relay_only = false;
        bool allow_loopback = false;
        std::vector<std::string> candidates;
        std::string peer_relay;
        int32_t learned_candidates = 0;
        bool heard = false;
        bool settled = false;
        Target last_sender;
        Target target;
        double probe_until_ms = 0;
        double next_probe_ms = 0;
        double accept_after_ms = 0;
        StunId upgrade_token{};
        double upgrade_until_ms = 0;
        double next_upgrade_ms = 0;
        double settled_ms = 0;
        double upgraded_after_ms = -1;
        bool fallback_kept = false;
        double direct_heard_ms = 0;
        double reverted_after_ms = -1;
        double last_step_ms = 0;
        Target fallback;
        std::vector<std::string> upgrade_sources;
        uint64_t request_order = 0;  // source of Pending::order
    };

    static constexpr size_t kMaxPending = 64;
    static constexpr size_t kMaxCounters = 32;     // addresses; the rest share "others"
    static constexpr double kMinRefreshHalfS = 1;  // scheduling floor only

    State* state;

    RoomLink();
    ~RoomLink() override;
    RoomLink(const RoomLink&) = delete;
    RoomLink& operator=(const RoomLink&) = delete;

    void send(const void* data, int length) override;
    bool receive(std::vector<unsigned char>& into) override;
    void settle() override;

    bool open_port(std::string& error);
    uint16_t local_port() const;
    static std::string resolve(const std::string& host, int port);
    void set_stun_server(const std::string& address);
    void set_relay(const std::string& address, const std::string& user, const std::string& credential);
    std::vector<std::string> local_candidates() const;
    // The masked LAN candidate the owner may offer, or empty.
    std::string masked_lan_candidate() const;
    std::string relay_text() const;
    void take_candidates(const std::vector<std::string>& candidates, const std::string& relay, bool is_host);
    void clear();
    bool through_relay() const;
    bool lan_blocked() const;
    // Some direct candidate of the peer that this side has heard from is a
    // private address (the online service's reading of a LAN match).
    bool direct_on_lan() const;

    std::string path_label() const;
    using Display = std::function<std::string(const std::string&)>;
    static std::string hide_address(const std::string&);
    std::string path_text(const Display& display = hide_address) const;

    // Receiving.
    std::vector<Target> targets() const;
    void send_to(const Target& target, const void* data, size_t length);
    void send_direct(const std::string& address, const void* data, size_t length);
    bool known_host(const std::string& address) const;
    bool direct_candidate(const Target& target) const;
    // One datagram as the receive loop sees it; true when it is a session
    // packet to hand up (then it is in into). The fuzzers feed it directly.
    bool take_datagram(const uint8_t* data, size_t length, Target sender, std::vector<unsigned char>& into);

    // The relay client.
    void step();
    void send_request(StunMessage message);
    void send_allocate();
    void send_refresh(uint32_t lifetime_s);
    void send_permission(const std::string& peer);
    void relay_event(const std::string& text, const std::string& address, const std::string& detail);

private:
    void send_raw(const std::string& address, const std::vector<uint8_t>& bytes);
    StunId issue(StunMessage message, const StunAddress* peer);
    void handle_stun(const uint8_t* data, size_t length, const std::string& sender);
    void handle_relay_answer(const uint8_t* data, size_t length, const StunMessage& m);
    void relay_fails(const std::string& text);
    void schedule_refresh(double now);
    Counters& counter(bool relayed, const std::string& address);
    void record_unexpected(const Target& sender);
    bool through_relay_target(const Target& t) const;
    void revert_check(double now);
    void remember_pending(const StunId& id, uint16_t method);
};

}  // namespace vfnet
