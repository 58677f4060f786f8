// Datagrams into a lobby-matched link with no socket. Each record is
// [sender u8][time step u8][length u8][bytes]: the sender picks the STUN
// server, the relay, one of the peer's candidates, the peer's relay or a
// stranger, directly or through the relay; bit 7 of the time step settles
// the link. The bounded lists must stay bounded.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/clock.h"
#include "net/room_link.h"

namespace {

double now_ms = 1000;
double fuzz_clock() { return now_ms; }

const char* const kSenders[] = {"127.0.0.1:3478", "127.0.0.1:3479", "127.0.0.1:9000",
                                "127.0.0.1:9001", "127.0.0.1:40000", "10.0.0.5:7000",
                                "[::1]:9000",     "9.9.9.9:1"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vfnet::steady_ms = fuzz_clock;
  now_ms = 1000;
  vfnet::RoomLink link;
  auto& s = *link.state;
  s.allow_loopback = true;
  link.set_stun_server("127.0.0.1:3478");
  link.set_relay("127.0.0.1:3479", "alice", "secret1");
  bool host = size > 0 && (data[0] & 1);
  link.take_candidates({"127.0.0.1:9000", "10.0.0.5:7000", "[::1]:9000"}, "127.0.0.1:40000", host);
  std::vector<unsigned char> into;
  size_t at = 1;
  while (at + 3 <= size) {
    uint8_t who = data[at], step = data[at + 1];
    size_t n = data[at + 2];
    at += 3;
    if (n > size - at)
      n = size - at;
    now_ms += step & 0x7F;
    vfnet::RoomLink::Target sender{kSenders[who & 7], (who & 8) != 0};
    if (link.take_datagram(data + at, n, sender, into) && into.size() < 4)
      std::abort();
    if (step & 0x80)
      link.settle();
    if (who & 0x80)
      link.step();
    at += n;
    if (s.candidates.size() > 13 || s.unexpected_senders.size() > 3 ||
        s.upgrade_sources.size() > 8 || s.relay_events.size() > 12 ||
        s.transactions.size() > vfnet::RoomLink::kMaxPending ||
        s.permission_peers.size() > vfnet::RoomLink::kMaxPending ||
        s.counters.size() > vfnet::RoomLink::kMaxCounters + 2)
      std::abort();
  }
  link.path_text();
  link.path_label();
  return 0;
}
