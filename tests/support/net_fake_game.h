#pragma once
// A small vfnet::Game for session tests: a 4 KiB state that every frame
// mixes both input words into through an LCG, so any difference in the
// words used shows in the state. Snapshot tests give it a state version
// and a state size of their own (set_state_size before begin).

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/game.h"
#include "net/packet.h"

namespace qv::net {

class FakeGame : public vfnet::Game {
public:
  static constexpr size_t state_bytes = 4096;
  std::vector<unsigned char> mem = std::vector<unsigned char>(state_bytes, 0);
  int version = 0;               // the state version reported (0: no snapshots)
  size_t size = state_bytes;     // the state's length
  int snapshot_loads = 0;
  bool refuse_snapshot = false;  // load_snapshot fails
  bool load_snapshot_wrong = false; // load_snapshot flips a byte after the skip
  bool begin_result = true;
  int64_t flip_at = -1; // flip one byte after running this frame (a desync)
  int begins = 0, saves = 0, loads = 0, advances = 0, replays = 0;
  std::string peer_text;
  std::vector<unsigned char> begun_with;
  std::string flags_seen;
  size_t skip = 8; // leading bytes left out of the hash: the frame counter
  std::vector<uint64_t> history; // state hash after each frame, replays overwrite

  uint64_t frame() const {
    uint64_t f;
    std::memcpy(&f, mem.data(), 8);
    return f;
  }

  bool begin(const std::vector<unsigned char>& settings) override {
    ++begins;
    begun_with = settings;
    if (!begin_result)
      return false;
    uint64_t seed = vfnet::state_hash(settings.data(), settings.size());
    std::fill(mem.begin(), mem.end(), 0);
    std::memcpy(mem.data() + 8, &seed, 8);
    return true;
  }
  void save_state(std::vector<unsigned char>& out) override {
    ++saves;
    out = mem;
  }
  void set_state_size(size_t n) {
    size = std::max<size_t>(n, 24);
    mem.assign(size, 0);
  }
  bool load_state(const std::vector<unsigned char>& state) override {
    ++loads;
    if (state.size() != size)
      return false;
    mem = state;
    return true;
  }
  void advance(const unsigned short* words, bool replay) override {
    ++advances;
    replays += replay;
    uint64_t f = frame();
    uint64_t x;
    std::memcpy(&x, mem.data() + 8, 8);
    x = x * 6364136223846793005ull + (uint64_t(words[0]) << 16 | words[1]) + 1442695040888963407ull;
    std::memcpy(mem.data() + 8, &x, 8);
    for (int k = 0; k < 4; ++k) {
      size_t at = 16 + size_t((x >> (16 * k)) % (size - 16));
      mem[at] = uint8_t(mem[at] + uint8_t(x >> (8 * k)) + 1);
    }
    if (int64_t(f) == flip_at)
      mem[size - 1] ^= 1;
    f += 1;
    std::memcpy(mem.data(), &f, 8);
    if (history.size() < f)
      history.resize(f);
    // The first 4 KiB hold the mixed words: enough for a large state too.
    history[f - 1] = vfnet::state_hash(mem.data(), std::min(mem.size(), state_bytes));
  }
  size_t hash_skip() override { return skip; }
  void take_peer_identity(const std::string& text) override { peer_text = text; }
  void apply_flags(const std::string& peer, std::vector<unsigned char>& block) override {
    flags_seen = peer;
    block.push_back(0xEE); // the session must cut the block back to its length
  }
  int state_version() override { return version; }
  void snapshot_extras(const std::vector<unsigned char>&, std::vector<unsigned char>& extras) override {
    extras.clear();
  }
  bool load_snapshot(const std::vector<unsigned char>& state, const std::vector<unsigned char>&,
                     uint32_t) override {
    ++snapshot_loads;
    if (refuse_snapshot || !load_state(state))
      return false;
    if (load_snapshot_wrong)
      mem[size - 1] ^= 1;
    return true;
  }
  std::pair<uint64_t, uint64_t> state_size_range() override { return {size, size}; }
};

} // namespace qv::net
