// Sixty simulated seconds of a running match per network setting, with the
// auto input delay applied as the online service applies it. One line per
// setting, name=value fields. Times are virtual except poll_us, which is
// the real cost of one Session::poll.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "tests/support/net_match.h"

namespace {

using namespace qv::net;
using vfnet::Session;

struct Setting {
  const char* name;
  double rtt_ms, jitter_ms, loss;
  // Not included in the printed rtt_ms: the asym20 line reports 40.
  double extra_to_host_ms = 0; // an asymmetric path
};

// Nearest rank, on a copy because it sorts. With 5 values, p 0.5 gives 0.5 x 4 + 0.5 = 2.5, so
// index 2, the middle one; p 0.99 gives 4.46, so index 4, the largest. An empty list gives 0.
double percentile(std::vector<int32_t> v, double p) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
  return v[i];
}

// Called after each tick, with one AutoDelay kept per session: both calls below work on the same
// d, so the two sides must not share it.
void apply_auto_delay(Session& s, Session::AutoDelay& d, double now) {
  if (s.state != 1)
    return;
  s.rollback_capacity = uint8_t(Session::lead_estimate(d, s));
  int want = Session::stats_text(d, s, false, now);
  // A negative want leaves the delay alone. The cap is applied after the comparison, so a want of
  // 20 at a delay of 15 just stores 15 again.
  if (want >= 0 && want != s.config.input_delay)
    s.config.input_delay = std::min(want, 15);
}

void run(const Setting& st) {
  RelayParams p;
  p.delay_ms = st.rtt_ms / 2;
  p.jitter_ms = st.jitter_ms;
  p.loss = st.loss;
  p.extra_to_host_ms = st.extra_to_host_ms;
  Match m(p, 11);
  m.poll_ms = 2;
  // A match that does not start in 60 virtual seconds gets its own line, and main goes on to the
  // next setting.
  if (!m.run_until_frames(1, 60000)) {
    std::printf("net_session %s failed_to_start=1\n", st.name);
    return;
  }
  // The guest's first hello leaves at 100 ms.
  double start_ms = virtual_now_ms - 100;
  Session::AutoDelay host_delay, guest_delay;
  Session& h = *m.host.session;
  Session& g = *m.guest.session;
  // Let the delay settle for 10 s, then measure 60 s.
  double settle_end = virtual_now_ms + 10000;
  // If either side leaves state 1 here, the measuring loop below is skipped too; the line then
  // shows ended=1 with the delay limits still at 99 and -1.
  while (virtual_now_ms < settle_end && h.state == 1 && g.state == 1) {
    m.tick();
    apply_auto_delay(h, host_delay, virtual_now_ms);
    apply_auto_delay(g, guest_delay, virtual_now_ms);
  }
  // The counters run from the start of the match, so copies are taken here and subtracted after
  // the measured minute.
  Relay::Way to_host0 = m.relay->to_host, to_guest0 = m.relay->to_guest;
  uint64_t rb0 = h.rollbacks + g.rollbacks, stalls0 = h.stalls + g.stalls,
           waits0 = h.sync_waits + g.sync_waits;
  // Where the measured part of each rollback log begins; earlier entries belong to settling.
  size_t lens0h = m.host.log.rollback_lengths.size(), lens0g = m.guest.log.rollback_lengths.size();
  uint32_t frames0 = h.frame;
  int delay_min = 99, delay_max = -1;
  // Switched on only now, so poll_us leaves the settling time out.
  m.time_polls = true;
  double end = virtual_now_ms + 60000;
  while (virtual_now_ms < end && h.state == 1 && g.state == 1) {
    m.tick();
    apply_auto_delay(h, host_delay, virtual_now_ms);
    apply_auto_delay(g, guest_delay, virtual_now_ms);
    delay_min = std::min({delay_min, h.config.input_delay, g.config.input_delay});
    delay_max = std::max({delay_max, h.config.input_delay, g.config.input_delay});
  }
  // Both sides' rollbacks go into one list, so the percentiles describe the pair.
  std::vector<int32_t> lengths(m.host.log.rollback_lengths.begin() + ptrdiff_t(lens0h),
                               m.host.log.rollback_lengths.end());
  lengths.insert(lengths.end(), m.guest.log.rollback_lengths.begin() + ptrdiff_t(lens0g),
                 m.guest.log.rollback_lengths.end());
  // Divides by the full 60 s even if the match ended early, so low rates must be read beside the
  // ended field.
  auto rate = [](uint64_t n) { return double(n) / 60.0; };
  uint64_t ph = m.relay->to_host.packets - to_host0.packets, pg = m.relay->to_guest.packets - to_guest0.packets;
  uint64_t bh = m.relay->to_host.bytes - to_host0.bytes, bg = m.relay->to_guest.bytes - to_guest0.bytes;
  // Mean packet size less 79 bytes, at two bytes a word: a mean of 119 gives (119 - 79) / 2 = 20.
  // No packets gives 0.
  double words = ph + pg ? (double(bh + bg) / double(ph + pg) - 28 - 51) / 2 : 0;
  // rollbacks_per_s is halved to an average per side, while stalls and sync waits are sums over
  // both.
  std::printf("net_session %s rtt_ms=%.0f jitter_ms=%.0f loss=%.2f start_ms=%.0f ended=%d frames_per_s=%.2f "
              "packets_per_s_to_host=%.1f packets_per_s_to_guest=%.1f bytes_per_s_to_host=%.0f "
              "bytes_per_s_to_guest=%.0f words_per_packet=%.1f rollbacks_per_s=%.2f "
              "frames_per_rollback_p50=%.0f frames_per_rollback_p99=%.0f stalls_per_min=%llu "
              "sync_waits_per_min=%llu input_delay_min=%d input_delay_max=%d poll_us=%.2f\n",
              st.name, st.rtt_ms, st.jitter_ms, st.loss, start_ms, h.state != 1 || g.state != 1,
              double(h.frame - frames0) / 60.0, rate(ph), rate(pg), rate(bh), rate(bg), words,
              rate(h.rollbacks + g.rollbacks - rb0) / 2, percentile(lengths, 0.5),
              percentile(lengths, 0.99), (unsigned long long)(h.stalls + g.stalls - stalls0),
              (unsigned long long)(h.sync_waits + g.sync_waits - waits0), delay_min, delay_max,
              m.polls ? m.poll_us_total / double(m.polls) : 0);
}

} // namespace

int main() {
  // Rows without a fifth value get no extra delay; only asym20 sets one.
  const Setting settings[] = {
      {"rtt0", 0, 0, 0.02},         {"rtt50", 50, 0, 0.02},        {"rtt100", 100, 0, 0.02},
      {"rtt200", 200, 0, 0.02},     {"rtt100_bad", 100, 10, 0.05}, {"rtt60_delay", 60, 5, 0},    {"asym20", 40, 0, 0, 20},
  };
  for (const auto& s : settings)
    run(s);
  return 0;
}
