#pragma once
// A UDP forwarder on 127.0.0.1 between two links, for running matches over
// bad networks on a virtual clock. The guest's link is fixed on port
// guest_port(); the relay talks to the host from a second socket. Loss,
// duplication, delay, jitter and reordering come from a seeded generator,
// so a run repeats from its seed (loopback UDP itself is lossless and in
// order). Only 127.0.0.1 is ever sent to.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::net {

struct RelayParams {
  double loss = 0;      // fraction dropped
  double duplicate = 0; // fraction sent twice
  double delay_ms = 0;  // one way
  double jitter_ms = 0; // extra, uniform in [0, jitter)
  int reorder_every = 0; // every k-th packet held back by hold_ms
  double hold_ms = 40;
  double extra_to_host_ms = 0, extra_to_guest_ms = 0; // one way only
};

class Relay {
public:
  struct Way {
    uint64_t packets = 0, bytes = 0; // bytes on the wire: payload + 28
  };
  Way to_host, to_guest;
  RelayParams params;

  Relay(uint16_t host_port, const RelayParams& p, uint64_t seed) : params(p), rng(seed | 1) {
    guest_side = open_socket();
    host_side = open_socket();
    host_addr = loopback(host_port);
  }
  ~Relay() {
    ::close(guest_side);
    ::close(host_side);
  }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  uint16_t guest_port() const { return port_of(guest_side); }

  // Takes what arrived, then sends what is due at now_ms.
  void pump(double now_ms) {
    take(guest_side, true, now_ms);
    take(host_side, false, now_ms);
    std::stable_sort(queue.begin(), queue.end(),
                     [](const Held& a, const Held& b) { return a.due < b.due; });
    size_t i = 0;
    for (; i < queue.size() && queue[i].due <= now_ms; ++i) {
      Held& h = queue[i];
      if (h.to_host)
        ::sendto(host_side, h.bytes.data(), h.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&host_addr), sizeof host_addr);
      else if (guest_known)
        ::sendto(guest_side, h.bytes.data(), h.bytes.size(), 0,
                 reinterpret_cast<const sockaddr*>(&guest_addr), sizeof guest_addr);
    }
    queue.erase(queue.begin(), queue.begin() + ptrdiff_t(i));
  }

private:
  struct Held {
    double due;
    bool to_host;
    std::vector<unsigned char> bytes;
  };
  int guest_side, host_side;
  sockaddr_in host_addr{}, guest_addr{};
  bool guest_known = false;
  uint64_t rng;
  uint64_t count = 0;
  std::vector<Held> queue;

  double uniform() {
    rng ^= rng << 13;
    rng ^= rng >> 7;
    rng ^= rng << 17;
    return double(rng >> 11) / 9007199254740992.0;
  }
  static sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  static int open_socket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int size = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    return fd;
  }
  static uint16_t port_of(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
  }
  void take(int fd, bool from_guest, double now_ms) {
    unsigned char buf[2048];
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0)
        return;
      if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
        continue;
      if (from_guest) {
        guest_addr = from;
        guest_known = true;
      }
      Way& w = from_guest ? to_host : to_guest;
      w.packets += 1;
      w.bytes += uint64_t(n) + 28;
      if (uniform() < params.loss)
        continue;
      int copies = uniform() < params.duplicate ? 2 : 1;
      for (int c = 0; c < copies; ++c) {
        double due = now_ms + params.delay_ms + params.jitter_ms * uniform() +
                     (from_guest ? params.extra_to_host_ms : params.extra_to_guest_ms);
        if (params.reorder_every > 0 && ++count % uint64_t(params.reorder_every) == 0)
          due += params.hold_ms;
        queue.push_back({due, from_guest, std::vector<unsigned char>(buf, buf + n)});
      }
    }
  }
};

} // namespace qv::net
