// The watched match's player on a FakeGame: taking records, the request
// pacing, and the hash check against hashes the players' way computes.
#include "net/watch/viewer.h"

#include <gtest/gtest.h>

#include "tests/support/net_fake_game.h"

namespace {

using namespace vfnet::watch;

// The players' hash of a state: four quarters after the skipped bytes.
uint64_t players_hash(const vfnet::Bytes& s, size_t skip) {
  skip = std::min(skip, s.size());
  const uint64_t m = s.size() - skip;
  uint64_t h = 0x9E3779B97F4A7C15ull;
  for (uint64_t q = 0; q < 4; ++q) {
    const uint64_t from = skip + q * m / 4, to = skip + (q + 1) * m / 4;
    h = (h ^ vfnet::state_hash(s.data() + from, size_t(to - from))) * 0x100000001B3ull;
  }
  return h;
}

FrameBatch record(uint64_t id, uint32_t first, uint32_t count, uint32_t lobby_frames, uint8_t state = 1) {
  FrameBatch b;
  b.id = id;
  b.first = first;
  b.lobby_frames = lobby_frames;
  b.state = state;
  for (uint32_t f = first; f < first + count; ++f) {
    b.words.push_back(uint16_t(f));
    b.words.push_back(uint16_t(f * 3 + 1));
  }
  return b;
}

Viewer started_viewer(vfnet::Game* game) {
  Viewer v;
  v.game = game;
  v.match_id = 77;
  v.started = true;
  v.state = Viewer::start_loaded;
  return v;
}

TEST(Viewer, TakesRecordsOfItsMatchOnly) {
  qv::net::FakeGame g;
  Viewer v = started_viewer(&g);
  Viewer idle;
  take_frames(idle, record(77, 0, 5, 5), 0);
  EXPECT_EQ(idle.known(), 0u) << "nothing before the start is loaded";

  take_frames(v, record(77, 0, 10, 20), 1000);
  EXPECT_EQ(v.known(), 10u);
  EXPECT_EQ(v.state, Viewer::catching_up);
  EXPECT_TRUE(v.arrivals.empty()) << "short of the lobby's newest frame";
  // Repeated frames: only those beyond the known ones are added.
  take_frames(v, record(77, 5, 15, 20), 2000);
  EXPECT_EQ(v.known(), 20u);
  EXPECT_EQ(v.inputs[2 * 19], 19);
  ASSERT_EQ(v.arrivals.size(), 1u);
  EXPECT_DOUBLE_EQ(v.arrivals[0].offset, 2000 - 20 * v.frame_ms);
  EXPECT_EQ(v.edge_ms, 2000);
  // Beyond the known frames: no inputs (no gap is filled), but its hashes
  // from done up to its last frame are stored.
  v.done = 12;
  FrameBatch far = record(77, 30, 5, 35);
  far.hashes = {{11, 1}, {12, 2}, {34, 3}, {35, 4}, {36, 5}};
  take_frames(v, far, 3000);
  EXPECT_EQ(v.known(), 20u);
  EXPECT_EQ(v.hashes, (std::map<uint32_t, uint64_t>{{12, 2}, {34, 3}, {35, 4}}));
  EXPECT_EQ(v.lobby_frames, 35u);
  // Arrivals older than 10 s go.
  take_frames(v, record(77, 20, 15, 35), 12500);
  EXPECT_EQ(v.arrivals.size(), 1u);

  // Another match's record ends this one; one of id 0 is ignored.
  take_frames(v, record(0, 35, 1, 36), 13000);
  EXPECT_EQ(v.state, Viewer::catching_up);
  take_frames(v, record(78, 0, 1, 1), 13000);
  EXPECT_EQ(v.state, Viewer::over);
  EXPECT_EQ(v.why, "next");
  EXPECT_EQ(v.known(), 35u);
}

TEST(Viewer, RequestsAndBackoff) {
  qv::net::FakeGame g;
  Viewer v;
  v.game = &g;
  // Before the start is loaded: "start" at most every 2000 ms.
  EXPECT_EQ(next_request(v, 0), "start");
  v.asked_ms = 0;
  EXPECT_EQ(next_request(v, 1999), "");
  EXPECT_EQ(next_request(v, 2000), "start");

  v = started_viewer(&g);
  take_frames(v, record(77, 0, 50, 50), 0);
  // At the players' edge, answers without a record of the match back off.
  double now = 0;
  std::vector<double> waits;
  for (int i = 0; i < 3; ++i) {
    v.asked_ms = now;
    v.known_at_ask = v.known();
    v.record_seen = false;
    frames_answered(v, now);
    double t = now;
    while (next_request(v, t) != "frames")
      t += 1;
    waits.push_back(t - now);
    now = t;
  }
  EXPECT_EQ(waits, (std::vector<double>{1000, 2000, 4000}));
  // A record of the match without new frames: 1000 ms.
  v.asked_ms = now;
  v.known_at_ask = v.known();
  v.record_seen = false;
  take_frames(v, record(77, 0, 50, 50), now);
  frames_answered(v, now);
  EXPECT_EQ(v.backoff_ms, 1000);
  // An answer that brings frames makes the next request due at once.
  v.asked_ms = now;
  v.known_at_ask = v.known();
  take_frames(v, record(77, 50, 10, 80), now);
  frames_answered(v, now);
  EXPECT_EQ(next_request(v, now), "frames");
  // Streaming and within 120 frames of the lobby: nothing, however long.
  v.streaming = true;
  EXPECT_EQ(next_request(v, now + 60000), "");
  v.lobby_frames = 60 + 121;
  EXPECT_EQ(next_request(v, now), "frames");
  v.asking = true;
  EXPECT_EQ(next_request(v, now + 60000), "");
}

TEST(Viewer, SecondsBehind) {
  qv::net::FakeGame g;
  Viewer v = started_viewer(&g);
  take_frames(v, record(77, 0, 100, 100), 5000);
  v.done = 40;
  v.step_ms = 5500;
  EXPECT_NEAR(seconds_behind(v), (60 * v.frame_ms + 500) / 1000, 1e-9);
}

// The players' run: the words of every frame and the hash of the state
// before each 120th frame.
struct PlayersRun {
  std::vector<uint16_t> words;
  std::vector<HashEntry> hashes;
};

PlayersRun players(uint32_t frames) {
  qv::net::FakeGame g;
  g.begin({1, 2, 3});
  PlayersRun run;
  for (uint32_t f = 0; f < frames; ++f) {
    if (f % 120 == 0)
      run.hashes.push_back({f, players_hash(g.mem, g.skip)});
    const uint16_t w[2] = {uint16_t(f * 7), uint16_t(f ^ 0x55)};
    run.words.insert(run.words.end(), w, w + 2);
    g.advance(w, false);
  }
  return run;
}

TEST(Viewer, HashCheckSpreadOverFiveFrames) {
  const PlayersRun run = players(1300);
  for (bool wrong : {false, true}) {
    SCOPED_TRACE(wrong);
    qv::net::FakeGame g;
    g.begin({1, 2, 3});
    Viewer v = started_viewer(&g);
    FrameBatch b = record(77, 0, 0, 1300);
    b.words = run.words;
    b.hashes = run.hashes;
    if (wrong)
      b.hashes[10].hash ^= 1; // frame 1200
    take_frames(v, b, 0);
    for (uint32_t f = 0; f < 1300 && v.state != Viewer::out_of_step; ++f)
      play_input(v, true);
    if (!wrong) {
      EXPECT_EQ(v.done, 1300u);
      EXPECT_EQ(v.hashes_matched, 11u);
      EXPECT_EQ(v.state, Viewer::catching_up);
      continue;
    }
    // The check begun at 1200 compares at the call for 1204, which doesn't run.
    EXPECT_EQ(v.state, Viewer::out_of_step);
    EXPECT_EQ(v.done, 1204u);
    EXPECT_EQ(g.frame(), 1204u);
    EXPECT_EQ(v.hashes_matched, 10u);
    EXPECT_EQ(v.why, "The match went out of step here at frame 1200 (the players' game and this one differ).");
  }
  // No expected hash and no check under way: true, nothing begun.
  qv::net::FakeGame g;
  Viewer v = started_viewer(&g);
  const int saves = g.saves;
  EXPECT_TRUE(check_state_hash(v, 5));
  EXPECT_FALSE(v.checking);
  EXPECT_EQ(g.saves, saves);
}

// A check hashes a piece in the call that saves the state and in each of
// the four after it, less than a quarter each; checks back to back (a hash
// every fourth frame: each begins in the call where the one before ends)
// hash a quarter a call. Either way the verdict comes at frame + 4.
TEST(Viewer, HashCheckPieces) {
  const uint64_t m = qv::net::FakeGame::state_bytes - 8;
  struct Case {
    uint32_t every;
    uint64_t most; // bytes hashed in one call, at most
    uint32_t matched, matched_before_100;
  };
  for (const Case k : {Case{10, m * 13 / 64 + 32, 21, 10}, Case{4, m / 4 + 32, 51, 25}})
    for (bool wrong : {false, true}) {
      SCOPED_TRACE(testing::Message() << k.every << (wrong ? " wrong" : ""));
      PlayersRun run;
      {
        qv::net::FakeGame g;
        g.begin({1, 2, 3});
        for (uint32_t f = 0; f < 210; ++f) {
          if (f % k.every == 0 && f <= 200)
            run.hashes.push_back({f, players_hash(g.mem, g.skip) ^ (wrong && f == 100 ? 1 : 0)});
          const uint16_t w[2] = {uint16_t(f * 5), uint16_t(f ^ 0x3C)};
          run.words.insert(run.words.end(), w, w + 2);
          g.advance(w, false);
        }
      }
      qv::net::FakeGame g;
      g.begin({1, 2, 3});
      Viewer v = started_viewer(&g);
      FrameBatch b = record(77, 0, 0, 210);
      b.words = run.words;
      b.hashes = run.hashes;
      take_frames(v, b, 0);
      // Bytes of the running check hashed so far.
      auto hashed = [&] { return uint64_t(v.check_quarter) * m / 4 + (v.check_run.begun ? v.check_run.off : 0); };
      uint64_t most = 0;
      for (uint32_t f = 0; f < 210 && v.state != Viewer::out_of_step; ++f) {
        const bool was = v.checking;
        const uint32_t check = v.check_frame;
        const uint64_t before = was ? hashed() : 0;
        play_input(v, true);
        uint64_t took = 0;
        if (was && (!v.checking || v.check_frame != check))
          took = m - before + (v.checking ? hashed() : 0); // it ended, and perhaps the next began
        else if (v.checking)
          took = hashed() - before;
        most = std::max(most, took);
      }
      EXPECT_LE(most, k.most);
      EXPECT_GT(most, m / 6);
      if (!wrong) {
        EXPECT_EQ(v.done, 210u);
        EXPECT_EQ(v.hashes_matched, k.matched);
        continue;
      }
      EXPECT_EQ(v.state, Viewer::out_of_step);
      EXPECT_EQ(v.done, 104u);
      EXPECT_EQ(v.hashes_matched, k.matched_before_100);
      EXPECT_EQ(v.why, "The match went out of step here at frame 100 (the players' game and this one differ).");
    }
}

} // namespace
