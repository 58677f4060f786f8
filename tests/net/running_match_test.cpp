// Running matches between two sessions over the seeded test relay, each
// side driven by the reference step and a FakeGame.
#include "tests/support/net_match.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::net;
using vfnet::Session;

void expect_agreement(const Match& m, const char* what, uint32_t least = 2500) {
  uint32_t c = m.confirmed();
  ASSERT_GT(c, least) << what;
  auto straight = m.straight_run(c);
  ASSERT_GE(m.host.game.history.size(), c) << what;
  ASSERT_GE(m.guest.game.history.size(), c) << what;
  for (uint32_t f = 0; f < c; ++f) {
    ASSERT_EQ(m.host.game.history[f], straight[f]) << what << " host frame " << f;
    ASSERT_EQ(m.guest.game.history[f], straight[f]) << what << " guest frame " << f;
  }
  EXPECT_EQ(m.host.session->state, 1) << what;
  EXPECT_EQ(m.guest.session->state, 1) << what;
  EXPECT_GT(m.host.session->own_hashes.size(), least / 200) << what; // the check ran
}

void run_grid(double loss) {
  struct Net {
    double delay, jitter;
  } nets[] = {{0, 0}, {30, 10}, {75, 10}};
  for (uint64_t seed : {1, 2}) {
    for (const auto& n : nets) {
      RelayParams p;
      p.loss = loss;
      p.duplicate = 0.02;
      p.delay_ms = n.delay;
      p.jitter_ms = n.jitter;
      p.reorder_every = seed == 2 ? 7 : 0;
      Match m(p, seed);
      m.poll_ms = 4;
      std::string what = "seed " + std::to_string(seed) + " loss " + std::to_string(loss) +
                         " delay " + std::to_string(n.delay);
      ASSERT_TRUE(m.run_until_frames(3000, 400000)) << what;
      expect_agreement(m, what.c_str());
      if (loss > 0 || n.delay > 0) {
        EXPECT_GT(m.host.session->rollbacks + m.guest.session->rollbacks, 0u) << what;
      }
    }
  }
}

TEST(RunningMatchOverRelay, NoLoss) { run_grid(0); }
TEST(RunningMatchOverRelay, FivePercentLoss) { run_grid(0.05); }
TEST(RunningMatchOverRelay, TwentyPercentLoss) { run_grid(0.20); }

TEST(RunningMatchOverRelay, OutOfOrderChunksAreAckedWithoutGaps) {
  RelayParams p;
  p.reorder_every = 3;
  p.hold_ms = 30;
  Match m(p, 5, {}, std::vector<uint8_t>(20 * 1024, 9));
  ASSERT_TRUE(m.run_until_frames(10, 20000));
  EXPECT_EQ(m.guest.game.begun_with, m.host.game.begun_with);
}

// One side's game goes out of step at frame 130: both sides must end with
// the desync text of the first hashed frame after it, whichever side's
// hash finishes later. The later side is held at frame 239 (its words for
// frame 240 already sent) so that the other finishes its hash of 240 and
// sends it first: the later one then finds the difference in its own step.
TEST(RunningMatchOverRelay, DesyncEndsBothSidesAtTheSameFrame) {
  for (int later : {0, 1}) {
    RelayParams p;
    p.delay_ms = 10;
    Match m(p, 3);
    m.guest.game.flip_at = 130;
    Side& slow = later == 0 ? m.host : m.guest;
    slow.hold_at = 239;
    slow.hold_until = 1e9;
    ASSERT_TRUE(m.run_until_frames(0, 30000));
    while (slow.session->frame < 239 && virtual_now_ms < 30000)
      m.tick();
    slow.hold_until = virtual_now_ms + 400;
    Side& quick = later == 0 ? m.guest : m.host;
    for (int i = 0; i < 100; ++i)
      m.tick();
    ASSERT_EQ(quick.session->own_hashes.count(240), 1u) << later; // finished first
    m.run_until_frames(100000, 30000);
    double first_end = virtual_now_ms;
    while ((m.host.session->state != 2 || m.guest.session->state != 2) && virtual_now_ms < 40000)
      m.tick();
    const auto& h = *m.host.session;
    const auto& g = *m.guest.session;
    std::string text = "The match went out of step (a desync) at frame 240.";
    EXPECT_EQ(h.end_reason, Session::desync) << later;
    EXPECT_EQ(g.end_reason, Session::desync) << later;
    ASSERT_FALSE(h.events.empty());
    ASSERT_FALSE(g.events.empty());
    EXPECT_EQ(h.events.back().text, text) << later;
    EXPECT_EQ(g.events.back().text, text) << later;
    // Found at the hashed frame, and the other side told at once rather
    // than left to time out as lost.
    EXPECT_LT(first_end, 9000) << later;
    EXPECT_LT(virtual_now_ms - first_end, 200) << later;
  }
}

TEST(RunningMatchOverRelay, OutageOfTwoSecondsResumes) {
  Match m({}, 4, {}, std::vector<uint8_t>(100, 1), 5000, 7000);
  ASSERT_TRUE(m.run_until_frames(800, 30000));
  auto kinds = [](const Session& s) {
    std::vector<int> k;
    for (const auto& e : s.events)
      k.push_back(e.kind);
    return k;
  };
  std::vector<int> want{Session::begun, Session::interrupted_event, Session::resumed};
  EXPECT_EQ(kinds(*m.host.session), want);
  EXPECT_EQ(kinds(*m.guest.session), want);
  expect_agreement(m, "outage", 700);
}

TEST(RunningMatchOverRelay, OutageOfEightSecondsIsLostOnBothSides) {
  Match m({}, 4, {}, std::vector<uint8_t>(100, 1), 3000, 20000);
  // One side ends first; the other must see its own silence too.
  while (virtual_now_ms < 15000)
    m.tick();
  EXPECT_EQ(m.host.session->end_reason, Session::lost);
  EXPECT_EQ(m.guest.session->end_reason, Session::lost);
  EXPECT_EQ(m.host.session->events.back().text, "The connection to your opponent was lost.");
}

} // namespace
