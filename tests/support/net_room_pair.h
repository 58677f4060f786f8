#pragma once
// Two lobby-matched links on loopback with a small relay each, on the
// virtual clock. Sends go through a seam that only ever reaches loopback:
// a "direct" cut drops datagrams between the two links' own ports, and any
// other destination gets an injected error, never a real send.

#include <cerrno>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <netinet/in.h>

#include "net/room_link.h"
#include "tests/support/net_fake_turn.h"
#include "tests/support/net_match.h"

namespace qv::net {

inline std::set<uint16_t> room_cut_ports; // datagrams to these ports from the links vanish
inline int room_injected_error = EHOSTUNREACH;

inline ssize_t room_test_sendto(int socket, const void* data, size_t length, int flags,
                                const sockaddr* to, socklen_t to_length) {
  uint16_t port = 0;
  bool loopback = false;
  if (to->sa_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(to);
    port = ntohs(a->sin_port);
    loopback = (ntohl(a->sin_addr.s_addr) >> 24) == 127;
  } else if (to->sa_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(to);
    port = ntohs(a->sin6_port);
    loopback = IN6_IS_ADDR_LOOPBACK(&a->sin6_addr) ||
               (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr) && a->sin6_addr.s6_addr[12] == 127);
  }
  if (!loopback) {
    errno = room_injected_error;
    return -1;
  }
  if (room_cut_ports.count(port))
    return ssize_t(length);
  return ::sendto(socket, data, length, flags, to, to_length);
}

// Installs the seam for the life of the object.
struct RoomSeam {
  vfnet::SendToFn saved = vfnet::room_sendto;
  RoomSeam() {
    vfnet::room_sendto = room_test_sendto;
    room_cut_ports.clear();
    room_injected_error = EHOSTUNREACH;
  }
  ~RoomSeam() {
    vfnet::room_sendto = saved;
    room_cut_ports.clear();
  }
};

inline std::vector<unsigned char> session_packet(const std::string& body) {
  std::vector<unsigned char> p = {'V', 'F', 'N', 'P'};
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

struct RoomEnd {
  vfnet::RoomLink link;
  std::unique_ptr<FakeTurn> turn;
  std::vector<std::vector<unsigned char>> got;
  std::string direct; // 127.0.0.1:port
  vfnet::RoomLink::State& s() { return *link.state; }
};

struct RoomPair {
  RoomSeam seam;
  VirtualClock clock{1000};
  RoomEnd host, guest;
  double tick_ms = 16;

  explicit RoomPair(bool relays = true) {
    for (RoomEnd* e : {&host, &guest}) {
      e->link.state->allow_loopback = true;
      std::string error;
      e->link.open_port(error);
      e->direct = "127.0.0.1:" + std::to_string(e->link.local_port());
      if (relays) {
        e->turn = std::make_unique<FakeTurn>();
        e->link.set_relay(e->turn->address, "user", "pass");
      }
    }
    if (relays)
      for (int i = 0; i < 50 && !(host.s().relay_state == 2 && guest.s().relay_state == 2); ++i)
        tick();
  }

  void cut_direct(bool cut) {
    for (RoomEnd* e : {&host, &guest}) {
      uint16_t port = e->link.local_port();
      if (cut)
        room_cut_ports.insert(port);
      else
        room_cut_ports.erase(port);
    }
    // The relays' own sockets are not the links', so their traffic to the
    // links is never cut; only the links' sends to each other's ports are.
  }

  // The lobby's answer on both sides.
  void match() {
    guest.link.take_candidates({host.direct}, host.link.relay_text(), false);
    host.link.take_candidates({guest.direct}, guest.link.relay_text(), true);
  }

  void pump_all() {
    for (int round = 0; round < 3; ++round) {
      for (RoomEnd* e : {&host, &guest})
        if (e->turn)
          e->turn->pump();
      for (RoomEnd* e : {&host, &guest}) {
        std::vector<unsigned char> p;
        while (e->link.receive(p))
          e->got.push_back(p);
      }
    }
  }

  void tick() {
    virtual_now_ms += tick_ms;
    pump_all();
  }

  void run(double ms) {
    double end = virtual_now_ms + ms;
    while (virtual_now_ms < end)
      tick();
  }
};

} // namespace qv::net
