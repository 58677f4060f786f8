// The watching pace on a virtual clock: every frame the game runs costs a
// fixed time, and each step is one field later.
#include "net/watch/pace.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/net_fake_game.h"

namespace {

using namespace vfnet::watch;

struct Watch {
  qv::net::FakeGame game;
  double frame_cost_ms = 0.1; // the virtual clock: time per frame run
  double now = 10000;
  Viewer v;
  Pace pace{[this] { return double(game.advances) * frame_cost_ms; }};
  int catch_up_calls = 0;

  Watch() {
    game.begin({9});
    v.game = &game;
    v.match_id = 5;
    v.started = true;
    v.state = Viewer::catching_up;
    v.on_catch_up = [this](bool on) { catch_up_calls += on; };
  }
  void frames(uint32_t count) {
    const uint32_t k = v.known();
    for (uint32_t f = k; f < k + count; ++f) {
      v.inputs.push_back(uint16_t(f));
      v.inputs.push_back(uint16_t(~f));
    }
    v.lobby_frames = std::max(v.lobby_frames, v.known());
  }
  Pace::Outcome step() {
    now += 16.683;
    return pace.step(v, now);
  }
};

TEST(WatchPace, CatchesUpFromFarBehindInBoundedRuns) {
  Watch w;
  w.frames(3000);
  int steps = 0;
  Pace::Outcome o;
  for (; steps < 100; ++steps) {
    const uint64_t shown_before = w.v.frames_run - w.v.frames_unseen;
    o = w.step();
    if (o.playing)
      break;
    // A run stops after the pass that passes 40 ms: 401 frames at 0.1 ms.
    EXPECT_LE(o.passes, 401) << steps;
    EXPECT_EQ(w.v.frames_run - w.v.frames_unseen, shown_before) << "catch-up frames are not shown";
  }
  EXPECT_EQ(steps, 7) << "2913 frames in runs of 401";
  EXPECT_EQ(w.v.buffer_ms, 1500);
  EXPECT_EQ(w.v.state, Viewer::playing);
  EXPECT_EQ(w.v.done, 3000u - 87 + 1) << "lag 87: caught up, then one shown frame";
  EXPECT_EQ(w.v.frames_unseen, 3000u - 87);
  EXPECT_TRUE(o.first_caught_up);
  EXPECT_EQ(o.caught_up_line.rfind("watching: caught up 2914 frames in 0.1 s (", 0), 0u) << o.caught_up_line;
  EXPECT_NE(o.caught_up_line.find(" a second), 0 passes held for the sound"), std::string::npos);
  EXPECT_EQ(w.catch_up_calls, 8);
  EXPECT_EQ(w.v.catch_ups, 0u) << "the first catch-up is not counted";
  // Once caught up, the line doesn't come again.
  o = w.step();
  EXPECT_TRUE(o.playing);
  EXPECT_FALSE(o.first_caught_up);
}

TEST(WatchPace, DelayFromTheArrivalsSpread) {
  struct Case {
    int arrivals;
    double min_ms;
    double want; // spread + a frame
  } cases[] = {
      {60, 1500, 1500},                      // within the floor
      {60, 0, 400 * 58.0 / 59 + 17.384},     // the second-largest gap
      {50, 0, 400 * 48.0 / 49 + 17.384},     // 50 gaps: still the second largest
      {49, 0, 400 + 17.384},                 // fewer than 50: the largest
      {3, 0, 17.384},                        // too few: no spread
  };
  for (const auto& c : cases) {
    Viewer v;
    v.buffer_min_ms = c.min_ms;
    for (int i = 0; i < c.arrivals; ++i) {
      // Offsets spread evenly over 0..400 ms, in no order.
      const int j = (i * 11) % c.arrivals;
      v.arrivals.push_back({double(i), 1000 + 400.0 * j / (c.arrivals - 1)});
    }
    EXPECT_NEAR(Pace::target_delay(v), c.want, 1e-6) << c.arrivals << " " << c.min_ms;
  }
}

TEST(WatchPace, RunningDryThenOver) {
  Watch w;
  w.frames(200);
  Pace::Outcome o;
  for (int i = 0; i < 20 && !o.playing; ++i)
    o = w.step();
  ASSERT_TRUE(o.playing);
  // Play out every known frame.
  while (w.v.done < w.v.known() && w.v.state == Viewer::playing)
    w.step();
  ASSERT_EQ(w.v.done, w.v.known());
  const double before = w.v.buffer_ms;
  o = w.step();
  EXPECT_FALSE(o.playing);
  EXPECT_EQ(w.v.state, Viewer::buffering);
  EXPECT_EQ(w.v.rebuffers, 1u);
  EXPECT_NEAR(w.v.buffer_ms, before + 34.768, 1e-9);
  EXPECT_EQ(w.v.rebuffer_ms, w.now);
  // Playing resumes only once the delay is built up again.
  const int64_t lag = int64_t(std::ceil(w.v.buffer_ms / w.v.frame_ms));
  w.frames(uint32_t(lag - 1));
  EXPECT_FALSE(w.step().playing);
  EXPECT_EQ(w.v.state, Viewer::buffering);
  EXPECT_EQ(w.v.rebuffers, 1u) << "not counted twice";
  w.frames(1);
  EXPECT_TRUE(w.step().playing);
  // The match ends: the rest plays at once, then it is over.
  w.v.ended = 2;
  while (w.v.state == Viewer::playing)
    w.step();
  EXPECT_EQ(w.v.state, Viewer::over);
  EXPECT_EQ(w.v.why, "over");
  EXPECT_EQ(w.v.done, w.v.known());
}

TEST(WatchPace, SlowsDownAndSkipsAheadToHoldTheDelay) {
  // The delay is 1500 ms: lag 87, low 29, high 21.
  struct Case {
    uint32_t ahead;
    int every;      // the step number (of play_steps) that differs
    int frames_then; // frames run on that step
  } cases[] = {{28, 3, 0}, {87 + 22, 4, 2}};  // one below low; one above lag + high
  for (const auto& c : cases) {
    Watch w;
    w.v.state = Viewer::playing;
    w.v.play_steps = 1;
    w.v.buffer_ms = 1500;
    w.v.rebuffer_ms = w.now; // hold the delay where it is
    for (int i = 0; i < 12; ++i) {
      w.v.rebuffer_ms = w.now;
      w.frames(c.ahead - (w.v.known() - w.v.done)); // ahead held where the case puts it
      const uint32_t done = w.v.done;
      const Pace::Outcome o = w.step();
      const uint32_t ran = w.v.done - done;
      const bool special = w.v.play_steps % uint64_t(c.every) == 0;
      EXPECT_EQ(ran, uint32_t(special ? c.frames_then : 1)) << c.ahead << " step " << w.v.play_steps;
      EXPECT_EQ(o.playing, !(special && c.frames_then == 0)) << c.ahead << " step " << w.v.play_steps;
    }
    if (c.frames_then == 2) {
      EXPECT_EQ(w.v.frames_skipped, 3u);
    }
  }
}

TEST(WatchPace, NothingWithoutAStartAndAnOutOfStepStops) {
  Watch w;
  w.frames(50);
  for (int32_t s : {int32_t(Viewer::start_loaded), int32_t(Viewer::over), int32_t(Viewer::out_of_step),
                    int32_t(Viewer::failed)}) {
    w.v.state = s;
    const Pace::Outcome o = w.step();
    EXPECT_FALSE(o.playing);
    EXPECT_EQ(o.passes, 0);
    EXPECT_EQ(w.v.done, 0u);
  }
  // A hash difference in a catch-up run ends it, and the pace plays no more.
  Watch x;
  x.frames(3000);
  x.v.hashes[10] = 1; // no state hashes to that
  x.step();
  EXPECT_EQ(x.v.state, Viewer::out_of_step);
  EXPECT_EQ(x.v.done, 14u);
  EXPECT_FALSE(x.step().playing);
  EXPECT_EQ(x.v.done, 14u);
}

} // namespace
