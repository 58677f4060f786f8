// The lobby-matched link's costs: receive per datagram under a flood of
// strangers (256 a call, best of 5), a session packet taken on a settled
// link, and the bytes a packet gains through a relay, both ways, measured
// on the wire through coturn on 127.0.0.1 when turnserver is installed.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/clock.h"
#include "net/room_link.h"
#include "tests/support/net_fake_turn.h"

using namespace qv::net;

namespace {

// Microseconds of real time. The two ns figures below multiply by 1000 once more when they
// average.
double now_us() { return vfnet::real_steady_ms() * 1000; }

// The 95-byte inputs packet of a match at RTT 100 ms.
std::vector<unsigned char> inputs_packet() {
  // Filler apart from the four leading bytes; the strangers' datagrams in flood_ns are 60 bytes of
  // 'x' and lack that start.
  std::vector<unsigned char> p(95, 0x33);
  std::copy_n("VFNP", 4, p.begin());
  return p;
}

// Only receive is inside the clock; each round's 256 sends are finished before t0 is read. The
// lowest of the five run averages is returned, so one disturbed run does not spoil the figure.
double flood_ns() {
  vfnet::RoomLink link;
  std::string error;
  link.open_port(error);
  link.state->allow_loopback = true;
  // The one candidate is port 9, not the stranger's socket, so the flood comes from an address the
  // link was never given.
  link.take_candidates({"127.0.0.1:9"}, "", false);
  std::string me = "127.0.0.1:" + std::to_string(link.local_port());
  int stranger = open_loopback_udp();
  std::vector<uint8_t> junk(60, 'x');
  double best = 1e18;
  std::vector<unsigned char> into;
  for (int run = 0; run < 5; ++run) {
    double total = 0;
    int datagrams = 0;
    for (int round = 0; round < 200; ++round) {
      for (int i = 0; i < 256; ++i)
        send_text(stranger, me, junk);
      double t0 = now_us();
      link.receive(into);
      total += now_us() - t0;
      datagrams += 256;
    }
    // Microseconds to nanoseconds per datagram: a run is 200 x 256 = 51200 datagrams, so a total
    // of 51200 us would give 1000 ns.
    best = std::min(best, total * 1000 / datagrams);
  }
  ::close(stranger);
  return best;
}

// Here the sender is the link's own candidate and each receive finds one packet, so the figure is
// for a whole call rather than a share of a batch.
double session_packet_ns() {
  vfnet::RoomLink link;
  std::string error;
  link.open_port(error);
  link.state->allow_loopback = true;
  int peer = open_loopback_udp();
  link.take_candidates({socket_text(peer)}, "", false);
  std::string me = "127.0.0.1:" + std::to_string(link.local_port());
  auto p = inputs_packet();
  std::vector<uint8_t> bytes(p.begin(), p.end());
  std::vector<unsigned char> into;
  // One untimed packet and the settle call come before the loop, so that the runs time a settled
  // link.
  send_text(peer, me, bytes);
  link.receive(into);
  link.settle();
  double best = 1e18;
  for (int run = 0; run < 5; ++run) {
    double total = 0;
    int n = 0;
    for (int i = 0; i < 2000; ++i) {
      send_text(peer, me, bytes);
      double t0 = now_us();
      // A receive that hands nothing up still adds its time but is not counted in n.
      if (link.receive(into))
        ++n;
      total += now_us() - t0;
    }
    // Guards the division. If no run took a packet, the 1e18 start value is returned.
    if (n)
      best = std::min(best, total * 1000 / n);
  }
  ::close(peer);
  return best;
}

// The send hook is a plain function with no context argument, so the length comes back through
// this variable. It holds the last send only.
size_t sent_to_relay = 0;
ssize_t counting_sendto(int socket, const void* data, size_t length, int flags, const sockaddr* to,
                        socklen_t to_length) {
  sent_to_relay = length;
  return ::sendto(socket, data, length, flags, to, to_length);
}

void through_coturn(const char* script) {
  std::string dir = QV_BENCH_DIR "/bench-turn";
  // The relay ends with this process, not with the shell that starts it.
  std::string start = std::string("python3 ") + script + " start " + dir + " --owner " + std::to_string(::getpid());
  // A failed start is reported and skipped, and main still returns 0.
  if (std::system(start.c_str()) != 0) {
    std::printf("net_room relay=none (coturn did not start)\n");
    return;
  }
  int port = 0;
  std::ifstream(dir + "/port") >> port;
  std::string server = "127.0.0.1:" + std::to_string(port);
  {
    // The inner scope destroys the link before the stop command below runs, while the relay is
    // still up.
    vfnet::RoomLink link;
    std::string error;
    link.open_port(error);
    link.state->allow_loopback = true;
    link.set_relay(server, "alice", "secret1");
    std::vector<unsigned char> into;
    // The link advances only through receive, so it is pumped here, at least 1 ms a pass and 2000
    // passes at most. Any change from state 1 ends the wait; the final state is printed with the
    // results.
    for (int i = 0; i < 2000 && link.state->relay_state == 1; ++i) {
      link.receive(into);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int peer = open_loopback_udp();
    link.take_candidates({socket_text(peer)}, "", false);
    for (int i = 0; i < 100; ++i) {
      link.receive(into);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto p = inputs_packet();
    vfnet::RoomLink::Target through{socket_text(peer), true};
    // The hook is global, so it is put back straight after the one measured send.
    auto saved = vfnet::room_sendto;
    vfnet::room_sendto = counting_sendto;
    link.send_to(through, p.data(), p.size());
    vfnet::room_sendto = saved;
    size_t send_size = sent_to_relay;
    // The relay's Data indication as it arrives at the link.
    std::vector<uint8_t> bytes(p.begin(), p.end());
    send_text(peer, link.relay_text(), bytes);
    uint8_t buf[2048];
    ssize_t data_size = -1;
    for (int i = 0; i < 1000 && data_size < 0; ++i) {
      // MSG_PEEK sizes the datagram with its relay wrapping and leaves it queued for the receive
      // below. If none comes, data_size stays -1 and added_bytes_received prints -1 - 95 = -96.
      data_size = ::recv(link.state->socket, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
      if (data_size < 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool handed_up = link.receive(into) && into.size() == p.size();
    // Round trips through the relay for one second, one at a time.
    Datagram d;
    // Empties the peer's socket first: the packet from the measured send may still wait there and
    // would be echoed as part of the first trip.
    while (read_datagram(peer, d)) {
    }
    int trips = 0;
    double t0 = now_us();
    // The second is checked between trips, so the last one may end after it.
    while (now_us() - t0 < 1e6) {
      link.send_to(through, p.data(), p.size());
      bool back = false;
      // Both ends are polled from this thread without sleeping. The peer echoes to the relay's
      // address, and a packet not back after 20000 passes ends the count.
      for (int i = 0; i < 20000 && !back; ++i) {
        if (read_datagram(peer, d)) {
          send_text(peer, link.relay_text(), d.bytes);
        }
        back = link.receive(into);
      }
      if (!back)
        break;
      ++trips;
    }
    std::printf("net_room relay=coturn payload_bytes=%zu send_indication_bytes=%zu "
                "added_bytes_sent=%zu data_indication_bytes=%zd added_bytes_received=%zd "
                "handed_up=%d relay_round_trips_per_s=%d relay_state=%d\n",
                p.size(), send_size, send_size - p.size(), data_size,
                data_size - ssize_t(p.size()), handed_up ? 1 : 0, trips, link.state->relay_state);
    ::close(peer);
  }
  std::string stop = std::string("python3 ") + script + " stop " + dir;
  if (std::system(stop.c_str()) != 0)
    std::printf("net_room relay_stop=failed\n");
}

} // namespace

int main() {
  std::printf("net_room flood_ns_per_datagram=%.1f\n", flood_ns());
  std::printf("net_room session_packet_ns=%.1f\n", session_packet_ns());
  through_coturn(QV_SOURCE_DIR "/tests/net/turn_fixture.py");
  return 0;
}
