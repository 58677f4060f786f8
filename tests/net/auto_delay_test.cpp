/*
 * Exercises the automatic input delay without a match: the tests fill in a session's statistics by
 * hand and call stats_text with a time of their own. The call returns the delay to use next, or -1
 * for no change. It does not store the new delay, so each test writes it to config.input_delay
 * before going on. What has to last between calls, such as the running window, a raise in progress
 * and the trial, is kept in AutoDelay, so the order and times of the calls matter.
 */
#include "net/session.h"
#include "tests/support/net_memory_link.h"
#include "tests/support/net_fake_game.h"

#include <gtest/gtest.h>

namespace {

using vfnet::Session;

// The link and the game stand before the session because its initialiser takes their addresses.
struct Fixture {
  qv::net::MemoryLink link;
  qv::net::FakeGame game;
  Session s{&link, &game, {"g", "v", 0, "n", ""}, {}, false, {}};
  Session::AutoDelay d;
  double t = 0;

  // One 3-second window with this many held-back frames, then a decision.
  int window(uint64_t held) {
    // The session's stalls and frame are running totals, so both are added to; 180 frames are
    // three seconds at 60 a second.
    t += 3000;
    s.stalls += held;
    s.frame += 180;
    return Session::stats_text(d, s, false, t);
  }
};

// Below 120 stepped frames the measured times are not used and the answer is 3, or 2 after a slow
// frame. A missing rerun time is taken as 0.8 of the step time: 4.8 ms gives 2, between the 3 that
// 3 ms gives and the 1 that 5 ms gives.
TEST(AutoDelay, LeadEstimate) {
  struct Case {
    uint64_t stepped;
    double step, rerun;
    bool slow;
    int want;
  } cases[] = {
      {119, 6, 3, false, 3}, {119, 6, 3, true, 2}, {500, 0, 3, false, 3}, {500, 6, 3, false, 3},
      {500, 6, 5, false, 1}, {500, 6, 12, false, 0}, {500, 6, 0, false, 2}, // 0.8 x 6 = 4.8
      {500, 0.04, 0, false, 3}, {500, 20, 1, false, 0},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.s.frames_stepped = c.stepped;
    f.s.step_ms_avg = c.step;
    f.s.rerun_ms_per_frame = c.rerun;
    f.d.slow = c.slow;
    EXPECT_EQ(Session::lead_estimate(f.d, f.s), c.want) << c.stepped << " " << c.step << " " << c.rerun;
  }
}

// Half the ping plus the jitter, in frames of 17.384 ms rounded up, less the rollback that can be
// counted on. For 60 and 5 that is 35 / 17.384, rounded up to 3; an unknown peer (-1) takes off 2
// and leaves 1, a peer with 0 leaves 3. The result stays between 0 and 15: 600 and 50 would give
// 21. A ping just over one frame, 17.4, still asks for 1.
TEST(AutoDelay, FirstDecisionFromNeed) {
  struct Case {
    double ping, jitter;
    int peer;
    int want;
  } cases[] = {
      {60, 5, -1, 1}, {60, 5, 0, 3}, {10, 0, 3, 0}, {17.4, 0, 3, 1}, {200, 10, -1, 5}, {600, 50, 0, 15},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.s.frame = 121;
    f.s.ping_ms = c.ping;
    f.s.jitter_ms = c.jitter;
    f.s.peer_rollback = c.peer;
    EXPECT_EQ(Session::stats_text(f.d, f.s, false, 1000), c.want) << c.ping;
    EXPECT_EQ(f.d.reason.substr(0, 5), "ping ");
  }
  Fixture f;
  f.s.frame = 120; // too early
  f.s.ping_ms = 60;
  EXPECT_EQ(Session::stats_text(f.d, f.s, false, 1000), -1);
  f.s.frame = 121;
  f.s.ping_ms = 0; // no sample
  EXPECT_EQ(Session::stats_text(f.d, f.s, false, 1000), -1);
  // The refused calls must not use up the first decision, which is still to come below.
  EXPECT_FALSE(f.d.started);
  // The reason rounds to whole milliseconds: 60.4 shows as 60 and 4.6 as 5.
  f.s.ping_ms = 60.4;
  f.s.jitter_ms = 4.6;
  f.d.slow = true;
  Session::stats_text(f.d, f.s, false, 1000);
  EXPECT_EQ(f.d.reason, "ping 60 ms, jitter 5 ms, a slow frame here");
}

TEST(AutoDelay, RaiseForTheRoundTripOneStepEverySixFrames) {
  Fixture f;
  auto& s = f.s;
  s.frame = 200;
  s.ping_ms = 60;
  s.jitter_ms = 5;
  s.config.input_delay = 1;
  EXPECT_EQ(Session::stats_text(f.d, s, false, 0), 1);
  s.ping_ms = 150; // need = ceil(80 / 17.384) - 2 = 3
  EXPECT_EQ(Session::stats_text(f.d, s, false, 100), -1);
  // The higher need was first seen at 100 and must last two full seconds, so 2099 is one
  // millisecond short.
  EXPECT_EQ(Session::stats_text(f.d, s, false, 2099), -1);
  // The target is 3, but the delay moves a single step, from 1 to 2.
  EXPECT_EQ(Session::stats_text(f.d, s, false, 2100), 2);
  EXPECT_EQ(f.d.raised_to, 3);
  EXPECT_EQ(f.d.reason, "ping 150 ms, jitter 5 ms, for 2 s");
  s.config.input_delay = 2;
  // The next step waits for six frames after the one at frame 200, however much time passes.
  for (uint32_t k = 1; k < 6; ++k) {
    s.frame = 200 + k;
    EXPECT_EQ(Session::stats_text(f.d, s, false, 2100 + k), -1) << k;
  }
  s.frame = 206;
  EXPECT_EQ(Session::stats_text(f.d, s, false, 2200), 3);
  s.config.input_delay = 3;
  s.frame = 213;
  EXPECT_EQ(Session::stats_text(f.d, s, false, 2300), -1);
  EXPECT_EQ(f.d.raised_to, -1); // reached: cleared
}

TEST(AutoDelay, SpecExampleStepsFromThreeToFive) {
  Fixture f;
  auto& s = f.s;
  s.frame = 1000;
  s.ping_ms = 200;
  f.d.started = true;
  f.d.window_start = 0;
  // Puts a raise to 5 under way by hand, with its last step long past, so the first call may step
  // at once.
  f.d.raised_to = 5;
  f.d.step_frame = 0;
  s.config.input_delay = 3;
  EXPECT_EQ(Session::stats_text(f.d, s, false, 100), 4);
  s.config.input_delay = 4;
  for (uint32_t k = 1; k <= 5; ++k) {
    s.frame = 1000 + k;
    EXPECT_EQ(Session::stats_text(f.d, s, false, 100), -1);
  }
  s.frame = 1006;
  // The time has stood at 100 throughout: steps of a raise are spaced by frames and not by the
  // clock.
  EXPECT_EQ(Session::stats_text(f.d, s, false, 100), 5);
  s.config.input_delay = 5;
  s.frame = 1007;
  Session::stats_text(f.d, s, false, 100);
  EXPECT_EQ(f.d.raised_to, -1);
}

TEST(AutoDelay, LoweringWaitsThreeSecondsThenStepsOncePerSecond) {
  Fixture f;
  auto& s = f.s;
  s.frame = 500;
  s.ping_ms = 20;
  s.jitter_ms = 0;
  s.peer_rollback = 3;
  s.config.input_delay = 4;
  f.d.started = true;
  f.d.window_start = 0;
  double t0 = 1000;
  EXPECT_EQ(Session::stats_text(f.d, s, false, t0), -1);
  EXPECT_EQ(Session::stats_text(f.d, s, false, t0 + 2900), -1);
  // The target is 1 from the start, but after the three-second wait the delay drops by one step.
  EXPECT_EQ(Session::stats_text(f.d, s, false, t0 + 3000), 3);
  EXPECT_EQ(f.d.reason, "ping 20 ms, jitter 0 ms");
  s.config.input_delay = 3;
  EXPECT_EQ(Session::stats_text(f.d, s, false, t0 + 3500), -1);
  EXPECT_EQ(Session::stats_text(f.d, s, false, t0 + 4000), 2);
  // Between rounds it goes straight to the target.
  s.config.input_delay = 2;
  // Restarts the three-second window so that none ends during the next call.
  f.d.window_start = t0 + 4000;
  // Only 100 ms have passed since the last step, where during a round a full second is needed.
  EXPECT_EQ(Session::stats_text(f.d, s, true, t0 + 4100), 1);
  EXPECT_EQ(f.d.reason, "ping 20 ms, jitter 0 ms, between rounds");
}

TEST(AutoDelay, HeldBackRaiseTrialWithdrawalAndBlocks) {
  Fixture f;
  auto& s = f.s;
  auto& d = f.d;
  s.frame = 500;
  s.ping_ms = 40;
  s.jitter_ms = 0; // need 1 with an unknown peer: T = 1
  s.config.input_delay = 1;
  EXPECT_EQ(Session::stats_text(d, s, false, 0), 1);
  auto window = [&](uint64_t held) { return f.window(held); };
  double& t = f.t;
  // Two windows of 10 or more before 15 s: no raise.
  window(20);
  window(20);
  EXPECT_EQ(d.raised_to, -1);
  window(20); // 9 s
  window(20); // 12 s
  window(20); // 15 s: m, prev_many, D < min(1, 13) + 2 = 3
  EXPECT_EQ(d.reason, "20 frames held back in 3 s");
  EXPECT_EQ(d.delay_floor, 2);
  EXPECT_TRUE(d.probation);
  s.config.input_delay = 2;
  // The trial: 14 + 15 = 29 >= 1.4 x 20: withdrawn, no raise for 120 s.
  window(14);
  EXPECT_TRUE(d.probation);
  window(15);
  EXPECT_FALSE(d.probation);
  EXPECT_EQ(d.withdrawals, 1);
  // A withdrawal also drops the floor, so the delay is free to come down again.
  EXPECT_EQ(d.floor_until, 0);
  EXPECT_EQ(d.no_raise_until, t + 120000);
  window(30);
  window(30);
  EXPECT_EQ(d.withdrawals, 1);
  EXPECT_FALSE(d.probation); // blocked
  // After the block a second raise and a second withdrawal block for good.
  t += 120000;
  window(30);
  window(30);
  ASSERT_TRUE(d.probation);
  s.config.input_delay = 3;
  // 30 + 30 = 60 is well over 1.4 x 30 = 42, so this trial fails as well.
  window(30);
  window(30);
  EXPECT_EQ(d.withdrawals, 2);
  // A time that no clock here reaches, so the block never ends.
  EXPECT_EQ(d.no_raise_until, 1e300);
}

TEST(AutoDelay, AKeptRaiseHoldsItsFloor) {
  Fixture f;
  auto& s = f.s;
  auto& d = f.d;
  s.frame = 500;
  s.ping_ms = 40;
  s.config.input_delay = 1;
  Session::stats_text(d, s, false, 0);
  auto window = [&](uint64_t held) { return f.window(held); };
  double& t = f.t;
  // Five windows reach the 15 seconds before which no raise for held-back frames is made.
  for (int i = 0; i < 5; ++i)
    window(20);
  ASSERT_TRUE(d.probation);
  s.config.input_delay = 2;
  window(2);
  window(2); // 4 < 28: kept
  EXPECT_EQ(d.withdrawals, 0);
  // The floor has to reach past the present time, or the delay could be lowered again right after
  // the trial.
  EXPECT_GT(d.floor_until, t);
  // While the floor holds, lowering below it is not considered.
  EXPECT_EQ(window(0), -1);
  EXPECT_EQ(s.config.input_delay, 2);
}

} // namespace
