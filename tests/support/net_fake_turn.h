/*
 * Nothing here runs on a thread of its own: sockets are non-blocking, and a test moves traffic by
 * calling pump() or take() between steps of the clock. FakeTurn has two sockets. A Send indication
 * arrives on the control socket and its payload leaves from the relayed one; a datagram reaching
 * the relayed socket goes back to the client from the control one. Both directions depend on
 * alive(), which compares the expiry set by Allocate and Refresh with the links' clock. The free
 * functions carry addresses as text, so sender and target can be compared and passed on directly.
 */
#pragma once
// A small TURN relay on 127.0.0.1 for the lobby-matched link's tests on the
// virtual clock: one allocation, no credentials, Allocate / Refresh /
// CreatePermission answers, Send indications forwarded from a relayed
// socket and datagrams to that socket wrapped in Data indications. The
// allocation expires on the links' clock, so a lifetime can be tested in
// virtual time. A second kind, ScriptedServer, only collects requests so a
// test can answer them by hand.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "net/clock.h"
#include "net/room_link.h"
#include "net/stun.h"

namespace qv::net {

// The port is left at 0, so the system assigns a free one; socket_text() reads it back.
inline int open_loopback_udp() {
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  return fd;
}

inline std::string socket_text(int fd) {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  return vfnet::address_text(a);
}

// Text that does not parse as an address sends nothing and reports nothing.
inline void send_text(int fd, const std::string& to, const std::vector<uint8_t>& bytes) {
  sockaddr_storage a;
  socklen_t n;
  if (vfnet::parse_address(to, false, a, n))
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&a), n);
}

struct Datagram {
  std::vector<uint8_t> bytes;
  std::string from;
};

// False means nothing is waiting or the read failed, which ends the callers' drain loops. An empty
// datagram still counts as read; one longer than 4096 bytes is cut.
inline bool read_datagram(int fd, Datagram& out) {
  uint8_t buf[4096];
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  ssize_t got = ::recvfrom(fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &n);
  if (got < 0)
    return false;
  out.bytes.assign(buf, buf + got);
  out.from = vfnet::address_text(a);
  return true;
}

inline vfnet::StunMessage answer_to(const vfnet::StunMessage& request, uint16_t type) {
  vfnet::StunMessage m;
  m.type = type;
  // The client matches an answer to its request by this id.
  m.id = request.id;
  return m;
}

inline void add_address(vfnet::StunMessage& m, uint16_t attr, const std::string& text) {
  vfnet::StunAddress a;
  vfnet::StunAddress::from_text(text, a);
  m.add_peer(a);
  // The XOR address attributes share one value format, so the peer attribute just added only needs
  // its type changed.
  m.attributes.back().type = attr;
}

// The code is split into its hundreds and the rest: 437 is stored as 4 and 37, with no reason
// text.
inline void add_error(vfnet::StunMessage& m, int code) {
  m.add(vfnet::kErrorCode, std::vector<uint8_t>{0, 0, uint8_t(code / 100), uint8_t(code % 100)});
}

// Collects what the link sends; the test answers.
struct ScriptedServer {
  int fd = open_loopback_udp();
  // Members are initialised in the order declared, so fd must stay above this line.
  std::string address = socket_text(fd);
  ~ScriptedServer() { ::close(fd); }
  ScriptedServer() = default;
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::vector<vfnet::StunMessage> take(std::vector<Datagram>* raw = nullptr) {
    std::vector<vfnet::StunMessage> out;
    Datagram d;
    while (read_datagram(fd, d)) {
      vfnet::StunMessage m;
      if (vfnet::StunMessage::decode(d.bytes.data(), d.bytes.size(), m)) {
        out.push_back(m);
        // Only datagrams that decode are added, so with an empty `raw` on entry, raw[i].from is
        // the sender of message i.
        if (raw)
          raw->push_back(d);
      }
    }
    return out;
  }
  void answer(const std::string& to, const vfnet::StunMessage& m,
              const std::vector<uint8_t>& key = {}) {
    send_text(fd, to, m.encode(key));
  }
};

class FakeTurn {
public:
  // Both sockets must be declared before the address texts that are read from them.
  int control = open_loopback_udp();
  int relayed = open_loopback_udp();
  std::string address = socket_text(control);
  std::string relayed_address = socket_text(relayed);
  uint32_t lifetime_s = 600; // granted, whatever is asked
  bool forward = true;
  double expires_ms = 0;
  bool allocated = false;
  std::string client;
  // `sends` counts Send indications before any check, while `forwarded` counts those passed on.
  uint64_t refreshes = 0, sends = 0, forwarded = 0, wrapped = 0, expired_sends = 0;
  // The first counts whole datagrams with their STUN framing, the second just the data inside, so
  // tests can measure the overhead.
  uint64_t send_bytes = 0, payload_bytes = 0;

  FakeTurn() = default;
  ~FakeTurn() {
    ::close(control);
    ::close(relayed);
  }
  FakeTurn(const FakeTurn&) = delete;
  FakeTurn& operator=(const FakeTurn&) = delete;

  bool alive() const { return allocated && vfnet::steady_ms() < expires_ms; }

  // The control socket is drained first, so an Allocate already waiting sets `client` before
  // relayed datagrams are wrapped for it.
  void pump() {
    Datagram d;
    while (read_datagram(control, d))
      from_client(d);
    while (read_datagram(relayed, d)) {
      // The datagram has already been read, so it is dropped rather than held until the relay
      // works again.
      if (!alive() || !forward)
        continue;
      vfnet::StunMessage m;
      m.type = vfnet::kDataIndication;
      m.id = vfnet::random_id();
      add_address(m, vfnet::kXorPeerAddress, d.from);
      m.add(vfnet::kData, d.bytes);
      send_text(control, client, m.encode());
      ++wrapped;
    }
  }

private:
  void from_client(const Datagram& d) {
    vfnet::StunMessage m;
    if (!vfnet::StunMessage::decode(d.bytes.data(), d.bytes.size(), m))
      return;
    double now = vfnet::steady_ms();
    switch (m.type) {
    case vfnet::kBindingRequest: {
      auto a = answer_to(m, vfnet::kBindingSuccess);
      add_address(a, vfnet::kXorMappedAddress, d.from);
      send_text(control, d.from, a.encode());
      break;
    }
    case vfnet::kAllocateRequest: {
      // A repeated Allocate is not refused: it moves the allocation to the new sender and restarts
      // its lifetime, with the same relayed address.
      client = d.from;
      allocated = true;
      expires_ms = now + lifetime_s * 1000.0;
      auto a = answer_to(m, vfnet::kAllocateSuccess);
      add_address(a, vfnet::kXorRelayedAddress, relayed_address);
      add_address(a, vfnet::kXorMappedAddress, d.from);
      a.add_u32(vfnet::kLifetime, lifetime_s);
      send_text(control, d.from, a.encode());
      break;
    }
    case vfnet::kRefreshRequest: {
      ++refreshes;
      uint32_t asked = 0;
      m.lifetime(asked);
      // 437 is TURN's allocation mismatch, sent both when the allocation has expired and when
      // there never was one.
      if (!alive()) {
        auto a = answer_to(m, vfnet::kRefreshError);
        add_error(a, 437);
        send_text(control, d.from, a.encode());
        break;
      }
      // A Refresh can shorten the lifetime but not exceed lifetime_s: with 600, asking 300 grants
      // 300 and asking 3600 grants 600. Asking 0 releases the allocation at once.
      uint32_t granted = asked < lifetime_s ? asked : lifetime_s;
      expires_ms = now + granted * 1000.0;
      if (granted == 0)
        allocated = false;
      auto a = answer_to(m, vfnet::kRefreshSuccess);
      a.add_u32(vfnet::kLifetime, granted);
      send_text(control, d.from, a.encode());
      break;
    }
    case vfnet::kPermissionRequest:
      // The peer is not recorded, so Send indications are forwarded without a permission check.
      send_text(control, d.from, answer_to(m, vfnet::kPermissionSuccess).encode());
      break;
    case vfnet::kSendIndication: {
      ++sends;
      send_bytes += d.bytes.size();
      vfnet::StunAddress peer;
      const vfnet::StunAttribute* data = m.find(vfnet::kData);
      if (!data || !m.address(vfnet::kXorPeerAddress, peer))
        break;
      payload_bytes += data->value.size();
      // A Send indication gets no answer, so the counter is how a test sees that the client kept
      // sending after expiry.
      if (!alive()) {
        ++expired_sends;
        break;
      }
      if (!forward)
        break;
      // Sending from the relayed socket makes the peer see relayed_address as the source, so its
      // replies come back there for pump() to wrap.
      send_text(relayed, peer.text(), data->value);
      ++forwarded;
      break;
    }
    default:
      break;
    }
  }
};

} // namespace qv::net
