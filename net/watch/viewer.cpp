#include "net/watch/viewer.h"

#include <algorithm>

namespace vfnet::watch {

void take_frames(Viewer& v, const FrameBatch& r, double now) {
  if (!v.started)
    return;
  if (r.id != v.match_id) {
    if (r.id != 0) {
      v.state = Viewer::over;
      v.why = "next";
    }
    return;
  }
  v.record_seen = true;
  v.lobby_frames = std::max(v.lobby_frames, r.lobby_frames);
  v.ended = r.state;
  v.score = r.score;
  v.flags = r.flags;

  const uint64_t k = v.known(), f = r.first, n = r.words.size() / 2;
  bool appended = false;
  if (f <= k && k < f + n) {
    v.inputs.insert(v.inputs.end(), r.words.begin() + std::ptrdiff_t(2 * (k - f)),
                    r.words.begin() + std::ptrdiff_t(2 * n));
    appended = true;
  }
  if (appended && now >= 0 && f + n >= r.lobby_frames) {
    v.arrivals.push_back({now, now - double(f + n) * v.frame_ms});
    while (!v.arrivals.empty() && v.arrivals.front().time < now - 10000)
      v.arrivals.pop_front();
    v.edge_ms = now;
  }
  for (const HashEntry& h : r.hashes)
    if (h.frame >= v.done && h.frame <= f + n)
      v.hashes[h.frame] = h.hash;
  while (!v.hashes.empty()) {
    const auto first = v.hashes.begin();
    if (first->first >= v.done || (v.checking && first->first == v.check_frame))
      break;
    v.hashes.erase(first);
  }
  if (v.state == Viewer::start_loaded)
    v.state = Viewer::catching_up;
}

void frames_answered(Viewer& v, double now) {
  v.asking = false;
  v.answered_ms = now;
  if (v.known() > v.known_at_ask)
    v.backoff_ms = 0;
  else if (v.record_seen)
    v.backoff_ms = v.poll_ms;
  else if (v.poll_ms > v.backoff_ms)
    v.backoff_ms = v.poll_ms;
  else
    v.backoff_ms = std::min(2 * v.backoff_ms, std::max(v.poll_ms, v.backoff_max_ms));
}

std::string next_request(const Viewer& v, double now) {
  if (v.asking || v.state == Viewer::out_of_step || v.state == Viewer::failed)
    return {};
  if (!v.started)
    return now - v.asked_ms >= 2000 ? "start" : "";
  const uint64_t k = v.known();
  if (v.streaming && k + 120 >= v.lobby_frames)
    return {};
  const double since = now - v.answered_ms;
  const double wait = std::max(v.backoff_ms, v.poll_ms);
  if (v.ended == 2 && k >= v.lobby_frames && v.answered_ms > v.asked_ms - 1)
    return since >= wait && v.state != Viewer::over ? "frames" : "";
  if (v.lobby_frames > k)
    return since >= v.backoff_ms ? "frames" : "";
  return since >= wait ? "frames" : "";
}

double seconds_behind(const Viewer& v) {
  if (!v.started)
    return 0;
  const int64_t have = std::max<int64_t>(v.lobby_frames, v.known());
  double ms = double(std::max<int64_t>(have - int64_t(v.done), 0)) * v.frame_ms;
  if (v.edge_ms >= 0)
    ms += std::max(v.step_ms - v.edge_ms, 0.0);
  return ms / 1000;
}

bool check_state_hash(Viewer& v, uint32_t frame) {
  if (v.checking) {
    const Bytes& s = v.check_state;
    const uint64_t skip = std::min<uint64_t>(v.game->hash_skip(), s.size());
    const uint64_t m = s.size() - skip;
    const uint64_t q = uint64_t(v.check_quarter);
    const uint64_t from = skip + q * m / 4, to = skip + (q + 1) * m / 4;
    v.check_hash = (v.check_hash ^ state_hash(s.data() + from, size_t(to - from))) * 0x100000001B3ull;
    if (++v.check_quarter == 4) {
      v.checking = false;
      const auto it = v.hashes.find(v.check_frame);
      // The expected hash stays stored until the check ends.
      const bool same = it != v.hashes.end() && it->second == v.check_hash;
      if (it != v.hashes.end() && it->first < v.done)
        v.hashes.erase(it);
      if (!same) {
        v.state = Viewer::out_of_step;
        v.why = "The match went out of step here at frame " + std::to_string(v.check_frame) +
                " (the players' game and this one differ).";
        return false;
      }
      v.hashes_matched += 1;
    }
  }
  if (!v.checking && v.hashes.count(frame)) {
    v.checking = true;
    v.check_frame = frame;
    v.check_quarter = 0;
    v.check_hash = 0x9E3779B97F4A7C15ull;
    v.game->save_state(v.check_state);
  }
  return true;
}

void play_input(Viewer& v, bool shown) {
  if (v.done >= v.known() || !check_state_hash(v, v.done))
    return;
  v.game->advance(v.inputs.data() + 2 * size_t(v.done), !shown);
  v.done += 1;
  v.frames_run += 1;
  if (!shown)
    v.frames_unseen += 1;
}

} // namespace vfnet::watch
