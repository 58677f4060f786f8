#pragma once
// The per-frame step of an online match, reduced to what the session needs
// of it (schedule the word, send, roll back and replay, hash, wait for the
// peer's inputs, keep in time, save and run). Test code: the online service
// has its own. The host's word is player 1's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "net/clock.h"
#include "net/session.h"

namespace qv::net {

struct StepLog {
  std::vector<int32_t> rollback_lengths;
};

inline bool step_frame(vfnet::Session& s, uint16_t word, StepLog* out = nullptr) {
  using vfnet::steady_ms;
  if (s.state != 1)
    return false;
  double t_step = steady_ms();
  const uint64_t n = s.snapshots.size();
  auto pair_for = [&](uint32_t f, uint16_t* pair) {
    uint16_t peer = f < s.peer_inputs.size()    ? s.peer_inputs[f]
                    : !s.peer_inputs.empty() ? s.peer_inputs.back()
                                             : 0;
    if (s.used_peer_inputs.size() <= f)
      s.used_peer_inputs.resize(size_t(f) + 1);
    s.used_peer_inputs[f] = peer;
    pair[s.host ? 0 : 1] = s.local_inputs[f];
    pair[s.host ? 1 : 0] = peer;
  };
  // 1, 2: schedule this side's word input_delay frames ahead and send.
  while (s.local_inputs.size() <= uint64_t(s.frame) + uint64_t(s.config.input_delay))
    s.local_inputs.push_back(word);
  s.send_inputs();
  // 3: go back to the earliest mispredicted frame and run again.
  if (s.rollback_from < s.frame) {
    uint32_t from = s.rollback_from;
    s.rollback_from = 0xFFFFFFFF;
    size_t slot = size_t(from % n);
    if (s.frame - from >= n || s.snapshot_frames[slot] != int64_t(from) ||
        !s.game->load_state(s.snapshots[slot])) {
      s.push_event(vfnet::Session::desync, "The game couldn't go back to a frame (rollback).");
      return false;
    }
    double t0 = steady_ms();
    for (uint32_t f = from; f < s.frame; ++f) {
      if (f != from) {
        size_t sl = size_t(f % n);
        if (f >= s.peer_inputs.size() || f == s.next_hash_frame || (s.hashing && f == s.hash_frame)) {
          s.game->save_state(s.snapshots[sl]);
          s.snapshot_frames[sl] = int32_t(f);
        } else {
          s.snapshot_frames[sl] = -1;
        }
      }
      uint16_t pair[2];
      pair_for(f, pair);
      s.game->advance(pair, true);
    }
    double took = steady_ms() - t0;
    int32_t length = int32_t(s.frame - from);
    s.rerun_ms += took;
    s.rerun_ms_per_frame = s.rerun_ms_per_frame <= 0 ? took / length
                                                     : 0.9 * s.rerun_ms_per_frame + 0.1 * took / length;
    s.rerun_last = length;
    s.rollbacks += 1;
    s.frames_rerun += uint64_t(length);
    s.rerun_history.push_back({s.now_ms, length});
    if (out)
      out->rollback_lengths.push_back(length);
  }
  // 4
  while (!s.rerun_history.empty() && s.rerun_history.front().time_ms < s.now_ms - 1000)
    s.rerun_history.pop_front();
  s.rerun_max_1s = 0;
  for (const auto& r : s.rerun_history)
    s.rerun_max_1s = std::max(s.rerun_max_1s, r.frames);
  // 5
  s.report_desync(true);
  if (s.state != 1)
    return false;
  // 6: never run more than max_rollback frames past the peer's words.
  if (s.peer_inputs.size() + uint64_t(s.config.max_rollback) <= s.frame) {
    s.stalls += 1;
    if (s.stall_frame != int32_t(s.frame)) {
      s.stall_frame = int32_t(s.frame);
      s.stall_start = int64_t(t_step * 1e6);
    }
    return false;
  }
  // 7: time sync.
  if (s.have_peer_time) {
    double lead = double(s.frame) -
                  ((s.ping_ms * 0.5 + (s.now_ms - s.peer_frame_at)) / s.config.frame_ms + double(s.peer_frame));
    lead = std::clamp(lead, -120.0, 120.0);
    s.advantage_samples.push_back(int(std::lround(lead)));
    s.peer_advantage_samples.push_back(s.peer_advantage);
    while (s.advantage_samples.size() > 60)
      s.advantage_samples.pop_front();
    while (s.peer_advantage_samples.size() > 60)
      s.peer_advantage_samples.pop_front();
    auto mean = [](const std::deque<int>& d) {
      double sum = 0;
      for (int v : d)
        sum += v;
      return d.empty() ? 0.0 : sum / double(d.size());
    };
    s.ahead = (mean(s.advantage_samples) - mean(s.peer_advantage_samples)) * 0.5;
    s.ahead_frames = int32_t(std::lround(s.ahead));
    double threshold = s.config.use_sync_threshold ? s.config.sync_threshold : 1.0;
    if (s.sync_countdown > 0) {
      s.sync_countdown -= 1;
    } else if (s.ahead >= threshold) {
      s.sync_countdown = 20;
      s.sync_waits += 1;
      return false;
    }
  }
  // 8: save, run.
  double t0 = steady_ms();
  size_t slot = size_t(s.frame % n);
  s.game->save_state(s.snapshots[slot]);
  s.snapshot_frames[slot] = int32_t(s.frame);
  double t1 = steady_ms();
  s.save_ms += t1 - t0;
  uint16_t pair[2];
  pair_for(s.frame, pair);
  s.game->advance(pair, false);
  double t2 = steady_ms();
  s.advance_ms += t2 - t1;
  s.step_ms_avg = s.step_ms_avg <= 0 ? t2 - t0 : 0.98 * s.step_ms_avg + 0.02 * (t2 - t0);
  s.frames_stepped += 1;
  s.worst_step_ms = std::max(s.worst_step_ms, t2 - t_step);
  if (s.stall_frame == int32_t(s.frame)) {
    s.stall_ms += t_step - double(s.stall_start) / 1e6;
    s.stall_frame = -1;
  }
  s.frame += 1;
  return true;
}

} // namespace qv::net
