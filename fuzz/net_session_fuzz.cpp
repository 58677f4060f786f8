// Each datagram is [flags u8][time step u8][length u8][bytes]. Flag bit 0
// picks the guest, bit 1 writes the session's id into the header and bit 2
// its nonce where acks and ready packets carry it, so the fuzzer reaches
// the running match without guessing 64-bit values. After every poll the
// bounds that no peer may push past are checked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/net_fake_game.h"
#include "tests/support/net_memory_link.h"
#include "tests/support/net_stepper.h"

namespace {

using vfnet::Session;

// The caller takes the events; after the ended event nothing may follow.
void take_events(Session& s, bool& ended) {
  for (; !s.events.empty(); s.events.pop_front()) {
    if (ended)
      std::abort();
    ended = s.events.front().kind == Session::ended;
  }
}

void check(const Session& s) {
  bool ok = s.peer_inputs.size() <= uint64_t(s.frame) + uint64_t(s.config.max_rollback) + 26 &&
            s.settings.size() <= std::max<uint64_t>(s.config.max_settings_bytes, 8192) &&
            s.own_hashes.size() <= 64 && s.peer_hashes.size() <= 64 && s.events.size() <= 8 &&
            s.acked_local <= s.local_inputs.size();
  if (!ok) {
    std::fprintf(stderr, "peer %zu frame %u settings %zu hashes %zu %zu events %zu acked %u local %zu\n",
                 s.peer_inputs.size(), s.frame, s.settings.size(), s.own_hashes.size(), s.peer_hashes.size(),
                 s.events.size(), s.acked_local, s.local_inputs.size());
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::net::MemoryLink host_link, guest_link;
  host_link.deliver = guest_link.deliver = false;
  qv::net::FakeGame host_game, guest_game;
  Session::Config cfg;
  cfg.session_id = 0x1122334455667788ull;
  cfg.max_settings_bytes = 65536;
  vfnet::PeerIdentity id{"vf4 test", "t1", 0x1234, "P", ""};
  Session host(&host_link, &host_game, id, cfg, true, std::vector<uint8_t>(8192, 1));
  Session guest(&guest_link, &guest_game, id, cfg, false, {});
  bool host_ended = false, guest_ended = false;
  double now = 1;
  size_t at = 0;
  while (at + 3 <= size) {
    uint8_t flags = data[at], dt = data[at + 1], n = data[at + 2];
    at += 3;
    size_t take = std::min<size_t>(n, size - at);
    std::vector<unsigned char> d(data + at, data + at + take);
    at += take;
    Session& s = flags & 1 ? guest : host;
    qv::net::MemoryLink& link = flags & 1 ? guest_link : host_link;
    if ((flags & 2) && d.size() >= 13) {
      std::memcpy(d.data(), "VFNP", 4);
      uint64_t sid = s.session_id_known ? s.session_id : cfg.session_id;
      for (int i = 0; i < 8; ++i)
        d[size_t(5 + i)] = uint8_t(sid >> (8 * i));
    }
    if ((flags & 4) && d.size() >= 13) {
      size_t off = d[4] == vfnet::settings_ack ? 17 : d[4] == vfnet::ready ? 13 : 0;
      if (off && d.size() >= off + 8)
        for (int i = 0; i < 8; ++i)
          d[off + size_t(i)] = uint8_t(s.nonce >> (8 * i));
    }
    link.inbox.push_back(std::move(d));
    now += dt * 4;
    s.poll(now);
    check(s);
    if (s.state == 1)
      qv::net::step_frame(s, uint16_t(flags >> 3));
    check(s);
    take_events(s, flags & 1 ? guest_ended : host_ended);
    link.sent.clear();
  }
  return 0;
}
