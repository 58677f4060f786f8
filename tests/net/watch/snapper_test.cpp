// The players' snapshot worker: which ring slot a job copies, the job's
// record, the sending it starts, and the two stops (wait_done, and the
// step's stop before the session reuses the slot being copied).
#include "net/watch/snapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/session.h"
#include "net/watch/snapshot.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_memory_link.h"

namespace {

using namespace vfnet;
using namespace vfnet::watch;

// The session is given pointers to link and game, so both are declared before it: members are
// destroyed in reverse order, and the session has to go first.
struct Worker : testing::Test {
  qv::net::MemoryLink link;
  qv::net::FakeGame game;
  std::unique_ptr<Session> session;
  Snapper s;

  void SetUp() override {
    // A state version of 0 would keep a job from starting.
    game.version = 1;
    session = std::make_unique<Session>(&link, &game, PeerIdentity{"vf4 test", "t1", 1, "HOST", ""},
                                        Session::Config{}, true, std::vector<uint8_t>(16, 1));
    s.wanted = true;
    // Frames 12..19 kept in the ring of 9; the session at 20, the peer's words known to 18.
    ring(20, 18, 12000);
  }
  // Puts the session at a frame without playing it. Frame f lies in slot f % 9, and a ring of 9
  // gets the 8 frames before the current one: at 20 these are 12 to 19, and slot 2 stays at -1.
  // Every byte of a state is its frame number, so a copy of the wrong slot would show.
  void ring(uint32_t frame, uint32_t peer_known, size_t bytes) {
    Session& x = *session;
    const size_t n = x.snapshots.size();
    x.frame = frame;
    x.peer_inputs.assign(peer_known, 0);
    for (size_t i = 0; i < n; ++i)
      x.snapshot_frames[i] = -1;
    // Early frames start the loop at 0, since the unsigned subtraction would otherwise wrap round.
    for (uint32_t f = frame > n - 1 ? frame - uint32_t(n - 1) : 0; f < frame; ++f) {
      auto& b = x.snapshots[f % n];
      b.assign(bytes, uint8_t(f));
      x.snapshot_frames[f % n] = int32_t(f);
    }
  }
  // Runs the per-field step until the job has given its record.
  void finish(double now) {
    // Snapper::start both begins a job and collects a finished one, so it is called again until
    // the state leaves 1. The short sleeps give the worker thread time, and the bound on k keeps a
    // stuck job from hanging the test.
    for (int k = 0; k < 20000 && s.state == 1; ++k) {
      Snapper::start(s, *session, game, 0xABCD, now);
      if (s.state == 1)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
};

TEST_F(Worker, AJobCopiesTheNewestSettledFrameAndTheSendingStarts) {
  game.skip = 8;
  Snapper::start(s, *session, game, 0xABCD, 50000);
  ASSERT_EQ(s.state, 1);
  EXPECT_FALSE(s.wanted);
  // The peer's words are known for frames 0 to 17, so 18 is as far as the state rests on real
  // input; 19 is in the ring but would be a guess.
  EXPECT_EQ(s.snap_frame, 18u) << "the newest frame whose peer words are known";
  EXPECT_EQ(s.ring_span, 9u);
  EXPECT_EQ(s.snap_id, 0xABCDu);
  EXPECT_EQ(s.job_start_ms, 50000);
  EXPECT_EQ(s.last_job_ms, 50000);
  finish(50100);
  ASSERT_EQ(s.state, 2);
  EXPECT_FALSE(s.job);
  EXPECT_EQ(s.frame, 18u);
  EXPECT_EQ(s.raw_size, 12000u);
  EXPECT_EQ(s.packed_size, s.data.size());
  EXPECT_EQ(s.next_part, 0u);
  EXPECT_EQ(s.extra_ms, -1);
  EXPECT_EQ(s.send_start_ms, 50100);
  EXPECT_EQ(s.next_send_ms, 50100);
  Snapshot got;
  ASSERT_TRUE(read_snapshot(s.data.data(), s.data.size(), 0, UINT64_MAX, got));
  EXPECT_EQ(got.id, 0xABCDu);
  EXPECT_EQ(got.frame, 18u);
  EXPECT_EQ(got.version, 1u);
  EXPECT_EQ(got.state, session->snapshots[18 % 9]);
  // The hash leaves out the first 8 bytes, as game.skip asks; a check without that skip would give
  // another value.
  EXPECT_EQ(got.hash, snapshot_hash(got.state.data(), got.state.data() + got.state.size(), 8));
  // Past the limit from the job's start the snapshot is let go.
  Snapper::start(s, *session, game, 0xABCD, 50000 + s.limit_ms + 1);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.let_go, 1);
  EXPECT_TRUE(s.data.empty());
}

TEST_F(Worker, NoJobWithoutAVersionAnIdASlotOrTheGap) {
  struct Case {
    const char* name;
    std::function<void(Worker&)> set;
    uint64_t id;
  };
  const std::vector<Case> cases = {
      {"state version 0", [](Worker& t) { t.game.version = 0; }, 5},
      {"no publication id", [](Worker&) {}, 0},
      {"within the gap", [](Worker& t) { t.s.last_job_ms = 50000 - 14999; }, 5},
      {"not wanted", [](Worker& t) { t.s.wanted = false; }, 5},
      {"no settled frame", [](Worker& t) { t.ring(20, 5, 100); }, 5},
      {"the slot reused too soon", [](Worker& t) { t.ring(20, 12, 100); }, 5},
      {"an empty state", [](Worker& t) { t.ring(20, 18, 0); }, 5},
  };
  for (const Case& c : cases) {
    SetUp();
    c.set(*this);
    // A request that can't be served now has to stay as it was, so that a later field can still
    // start the job.
    const bool wanted = s.wanted;
    Snapper::start(s, *session, game, c.id, 50000);
    EXPECT_EQ(s.state, 0) << c.name;
    EXPECT_FALSE(s.job) << c.name;
    EXPECT_EQ(s.wanted, wanted) << c.name;
  }
}

TEST_F(Worker, APendingRollbackBoundsTheFrame) {
  // Frames after a pending rollback are about to be run again with corrected words, so 15 wins
  // over the 18 that the peer's words would allow.
  session->rollback_from = 15;
  Snapper::start(s, *session, game, 5, 50000);
  ASSERT_EQ(s.state, 1);
  EXPECT_EQ(s.snap_frame, 15u);
  // Lets the worker end before the fixture takes the ring away.
  finish(50001);
}

TEST_F(Worker, AJobWithoutARecordIsLetGo) {
  // Built by hand as a worker leaves it that finished without a result: done is set and the record
  // is empty.
  s.state = 1;
  s.job = std::make_shared<Snapper::Job>();
  s.job->copying = false;
  s.job->done = true;
  Snapper::start(s, *session, game, 5, 1);
  EXPECT_EQ(s.state, 0);
  EXPECT_EQ(s.let_go, 1);
  EXPECT_FALSE(s.job);
}

TEST_F(Worker, WaitDoneDuringACopyReturnsOnlyAfterTheCopyEnded) {
  // The largest state makes the copy last long enough to be caught under way. ring fills eight
  // slots with it, so this test needs over half a gigabyte of memory.
  ring(20, 18, max_snapshot_state);
  Snapper::start(s, *session, game, 5, 50000);
  ASSERT_EQ(s.state, 1);
  // wait_done drops the Snapper's own pointer, so the test holds a second one to look at the job
  // afterwards.
  std::shared_ptr<Snapper::Job> job = s.job;
  wait_done(s);
  EXPECT_FALSE(job->copying.load()) << "returned while the job still read the ring";
  EXPECT_TRUE(job->cancel.load());
  EXPECT_FALSE(s.job);
  EXPECT_EQ(s.state, 0);
  // wait_done is a final stop and clears the request; stop_job_before_reuse keeps it so that a new
  // job can follow.
  EXPECT_FALSE(s.wanted);
  // The cancelled job makes no record.
  while (!job->done.load())
    std::this_thread::yield();
  EXPECT_TRUE(job->record.empty());
}

TEST_F(Worker, TheStepStopsAJobBeforeTheSlotIsReusedAndANewOneStartsAtOnce) {
  ring(20, 18, max_snapshot_state);
  Snapper::start(s, *session, game, 5, 50000);
  ASSERT_EQ(s.state, 1);
  std::shared_ptr<Snapper::Job> job = s.job;
  // Frame 18 lies in slot 0, and the next frame to use that slot is 27. At 26 the copy may go on;
  // at 27 the step has to wait for it to stop.
  EXPECT_FALSE(stop_job_before_reuse(s, 18 + 9 - 1)) << "the slot isn't reused yet";
  ASSERT_TRUE(job->copying.load()) << "the copy of 64 MiB ended too soon for this case";
  ASSERT_TRUE(stop_job_before_reuse(s, 18 + 9));
  EXPECT_FALSE(job->copying.load());
  EXPECT_FALSE(s.job);
  EXPECT_EQ(s.state, 0);
  EXPECT_TRUE(s.wanted);
  // A start this far in the past makes the gap between jobs count as over, so the stopped job
  // doesn't delay its successor.
  EXPECT_EQ(s.last_job_ms, -1e18);
  EXPECT_GE(s.wait_ms, 0);
  // The session moves on; the next field starts a new job without the gap.
  ring(27, 25, 1000);
  Snapper::start(s, *session, game, 5, 50001);
  ASSERT_EQ(s.state, 1);
  EXPECT_EQ(s.snap_frame, 25u);
  finish(50002);
  EXPECT_EQ(s.state, 2);
}

TEST(SnapshotHash, FourQuartersAfterTheSkip) {
  // 1001 bytes less the 9 skipped leave 992, so each quarter has 248.
  Bytes b(1001);
  for (size_t i = 0; i < b.size(); ++i)
    b[i] = uint8_t(i * 7);
  const uint64_t h = snapshot_hash(b.data(), b.data() + b.size(), 9);
  uint64_t want = 0x9e3779b97f4a7c15ull;
  const size_t m = 992;
  // Both ends of a quarter are multiplied before they are divided, so the quarters join without a
  // gap even for a length that 4 doesn't divide.
  for (size_t q = 0; q < 4; ++q)
    want = (want ^ state_hash(b.data() + 9 + q * m / 4, (q + 1) * m / 4 - q * m / 4)) * 0x100000001b3ull;
  EXPECT_EQ(h, want);
  b[3] ^= 1;
  EXPECT_EQ(snapshot_hash(b.data(), b.data() + b.size(), 9), h) << "the skipped bytes take no part";
  // Byte 500 is number 491 after the skip and falls in the second quarter.
  b[500] ^= 1;
  EXPECT_NE(snapshot_hash(b.data(), b.data() + b.size(), 9), h);
  // With only 4 bytes a skip of 9 is cut to 4, which leaves nothing to hash instead of reading
  // past the end.
  EXPECT_EQ(snapshot_hash(b.data(), b.data() + 4, 9), snapshot_hash(b.data(), b.data() + 4, 4)) << "skip clamped";
}

} // namespace
