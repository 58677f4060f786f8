#pragma once
// Two sessions over the test relay on a virtual clock, each running the
// reference step once per due frame with its own stream of input words.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/clock.h"
#include "net/session.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_relay.h"
#include "tests/support/net_stepper.h"

namespace qv::net {

inline double virtual_now_ms = 0;
inline double virtual_clock() { return virtual_now_ms; }

// Puts the links' clock on the virtual one for the life of the object.
struct VirtualClock {
  vfnet::ClockFn saved = vfnet::steady_ms;
  explicit VirtualClock(double start = 0) {
    virtual_now_ms = start;
    vfnet::steady_ms = virtual_clock;
  }
  ~VirtualClock() { vfnet::steady_ms = saved; }
};

inline vfnet::PeerIdentity test_identity(const std::string& name) {
  return {"vf4 test", "t1", 0x1234, name, ""};
}

struct Side {
  FakeGame game;
  vfnet::UdpLink link;
  std::unique_ptr<vfnet::Session> session;
  StepLog log;
  double next_due = 0;
  uint64_t words = 0;
  uint16_t word = 0;
  std::vector<std::string> lines;
  uint32_t hold_at = 0xFFFFFFFF; // this side stops stepping at this frame ...
  double hold_until = 0;         // ... until this time, polling all the while

  // A word that changes now and then, so predictions sometimes fail.
  uint16_t next_word() {
    words = words * 6364136223846793005ull + 1442695040888963407ull;
    if ((words >> 60) == 0)
      word = uint16_t((words >> 40) & 0x1FF);
    return word;
  }
};

struct Match {
  VirtualClock clock;
  Side host, guest;
  std::unique_ptr<Relay> relay;
  double poll_ms = 2;
  double poll_us_total = 0;
  uint64_t polls = 0;
  bool time_polls = false;

  std::unique_ptr<vfnet::DropLink> host_drop;

  // A drop window (virtual ms) puts a DropLink between the host and its link.
  Match(const RelayParams& p, uint64_t seed, vfnet::Session::Config config = {},
        std::vector<uint8_t> settings = std::vector<uint8_t>(3000, 7), double drop_start = 0,
        double drop_end = 0) {
    std::string error;
    host.link.open_host(0, error);
    relay = std::make_unique<Relay>(host.link.local_port(), p, seed);
    guest.link.open_join("127.0.0.1", relay->guest_port(), error);
    vfnet::Link* host_link = &host.link;
    if (drop_end > drop_start) {
      host_drop = std::make_unique<vfnet::DropLink>(&host.link, drop_start, drop_end);
      host_link = host_drop.get();
    }
    host.session = std::make_unique<vfnet::Session>(host_link, &host.game, test_identity("HOST"),
                                                    config, true, std::move(settings));
    guest.session = std::make_unique<vfnet::Session>(&guest.link, &guest.game, test_identity("GUEST"),
                                                     config, false, std::vector<uint8_t>{});
    host.words = seed * 3 + 1;
    guest.words = seed * 5 + 2;
    host.session->log = [this](const std::string& l) { host.lines.push_back(l); };
    guest.session->log = [this](const std::string& l) { guest.lines.push_back(l); };
  }

  void poll(Side& s) {
    if (!time_polls)
      return s.session->poll(virtual_now_ms);
    double t0 = vfnet::real_steady_ms();
    s.session->poll(virtual_now_ms);
    poll_us_total += (vfnet::real_steady_ms() - t0) * 1000;
    polls += 1;
  }

  void turn(Side& s) {
    relay->pump(virtual_now_ms);
    poll(s);
    auto& ss = *s.session;
    if (ss.state != 1) {
      s.next_due = virtual_now_ms;
      return;
    }
    // One field per frame time; a field that could not run is not made up.
    if (ss.frame == s.hold_at && virtual_now_ms < s.hold_until)
      return;
    if (virtual_now_ms >= s.next_due) {
      s.next_due += ss.config.frame_ms;
      if (s.next_due < virtual_now_ms)
        s.next_due = virtual_now_ms;
      step_frame(ss, s.next_word(), &s.log);
    }
  }

  void tick() {
    virtual_now_ms += poll_ms;
    turn(host);
    turn(guest);
  }

  bool run_until_frames(uint32_t frames, double limit_ms) {
    while (virtual_now_ms < limit_ms) {
      tick();
      if (host.session->state == 2 || guest.session->state == 2)
        return false;
      if (host.session->frame >= frames && guest.session->frame >= frames)
        return true;
    }
    return false;
  }

  // Frames whose inputs both sides hold and no pending rollback can change.
  uint32_t confirmed() const {
    const auto& h = *host.session;
    const auto& g = *guest.session;
    uint64_t c = std::min<uint64_t>({h.frame, g.frame, h.peer_inputs.size(), g.peer_inputs.size(),
                                     h.rollback_from, g.rollback_from});
    return uint32_t(c);
  }

  // The state hashes of a straight run of the confirmed inputs.
  std::vector<uint64_t> straight_run(uint32_t frames) const {
    FakeGame g;
    g.begin(host.game.begun_with);
    for (uint32_t f = 0; f < frames; ++f) {
      uint16_t pair[2] = {host.session->local_inputs[f], guest.session->local_inputs[f]};
      g.advance(pair, false);
    }
    return g.history;
  }
};

} // namespace qv::net
