// Sending a made snapshot in parts: part sizes, the first part alone, the
// pauses after refusals, the pace check's worked example, answers of an
// earlier snapshot and the lines logged.
#include "net/watch/snap_send.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vfnet::watch;

// A snapshot of `length` bytes whose sending starts at `now` (its job at 0).
Snapper sending(size_t length, double now = 0) {
  Snapper s;
  s.state = 2;
  s.snap_frame = 700;
  s.snap_id = 0x55;
  s.data.assign(length, 0xAB);
  s.job_start_ms = 0;
  s.send_start_ms = s.next_send_ms = now;
  s.extra_ms = -1;
  return s;
}

struct Case {
  const char* name;
  // Each case is a function of its own, so a failed ASSERT ends that case while the loop goes on
  // to the next.
  std::function<void()> run;
};

TEST(SnapSend, Cases) {
  const std::vector<Case> cases = {
      {"100,000 bytes in 3 x 32,768 + 1,696; 65,536 in 2",
       [] {
         // 100,000 less 3 x 32,768 leaves 1,696 for a fourth part. 65,536 divides evenly and must
         // not bring an empty third part with it.
         for (const auto& [length, want] : std::vector<std::pair<size_t, std::vector<uint64_t>>>{
                  {100000, {32768, 32768, 32768, 1696}}, {65536, {32768, 32768}}}) {
           Snapper s = sending(length);
           s.best_rtt_ms = 5;
           std::vector<uint64_t> got;
           double now = 0;
           PartSent p;
           // Time moves on by a second per turn, well beyond the pause these 10 ms answers call
           // for. The loop ends when the last acknowledgement takes the state out of 2; the cap of
           // 100 stops a sending that never finishes.
           for (int k = 0; k < 100 && s.state == 2; ++k, now += 1000) {
             if (!next_part(s, now, p))
               continue;
             EXPECT_EQ(p.index, got.size());
             EXPECT_EQ(p.count, want.size());
             got.push_back(p.length);
             take_part_answer(s, p, 200, now + 10);
           }
           EXPECT_EQ(got, want) << length;
           EXPECT_EQ(s.sent, 1);
         }
       }},
      {"a single part is sent whole without the pace check, the sent line at once",
       [] {
         Snapper s = sending(1000);
         // The answer comes at 500, long past this limit, and the snapshot still counts as sent,
         // because no other part is left to be timed.
         s.limit_ms = 1; // the pace check would let it go
         PartSent p;
         ASSERT_TRUE(next_part(s, 0, p));
         EXPECT_EQ(p.count, 1u);
         // The result tells the caller whether to log a refusal, so a taken part gives false.
         EXPECT_FALSE(take_part_answer(s, p, 200, 500));
         EXPECT_EQ(s.sent, 1);
         EXPECT_EQ(s.state, 0);
         EXPECT_EQ(s.extra_ms, -1) << "no pace check";
         EXPECT_TRUE(s.data.empty());
         EXPECT_EQ(s.send_ms, 500);
         // The caller keeps the number of snapshots already logged; sent_line compares it with
         // s.sent, brings it up to date and returns an empty text when there is nothing new.
         int32_t logged = 0;
         EXPECT_NE(sent_line(s, logged), "");
         EXPECT_EQ(sent_line(s, logged), "") << "once";
       }},
      {"a second part waits until extra_ms is known",
       [] {
         Snapper s = sending(5 * 32768);
         s.best_rtt_ms = 100;
         PartSent a, b, c;
         ASSERT_TRUE(next_part(s, 0, a));
         EXPECT_FALSE(next_part(s, 1000, b)) << "a slot is free but no delay estimate exists";
         // Sent at 0 and answered at 1150 with a bare delay of 100, the part took 1050 ms extra.
         // Parts are then spaced by twice that, 2100 ms, counted from when the last one left,
         // which gives 2100 and 4200 below.
         take_part_answer(s, a, 200, 1150);
         EXPECT_EQ(s.extra_ms, 1050) << "the round trip less the lobby's bare delay";
         EXPECT_FALSE(next_part(s, 2099, b)) << "twice the extra delay after the last part";
         ASSERT_TRUE(next_part(s, 2100, b));
         ASSERT_TRUE(next_part(s, 4200, c)) << "two in flight once extra_ms is known";
         EXPECT_EQ(s.parts_in_flight, 2);
         EXPECT_FALSE(next_part(s, 9000, a)) << "no third";
         EXPECT_EQ(b.index, 1u);
         EXPECT_EQ(c.index, 2u);
       }},
      {"refusals hold the next part 1 s and 3 s; the fourth lets go without pace words",
       [] {
         Snapper s = sending(4 * 32768);
         PartSent p;
         ASSERT_TRUE(next_part(s, 0, p));
         // The pause counts from the refusal, not from the sending: refused at 100, the part may
         // go again at 1100.
         EXPECT_TRUE(take_part_answer(s, p, 503, 100));
         PartSent q;
         EXPECT_FALSE(next_part(s, 1099, q));
         ASSERT_TRUE(next_part(s, 1100, q));
         EXPECT_EQ(q.index, 0u) << "the refused part again";
         EXPECT_TRUE(take_part_answer(s, q, 503, 1200));
         // Refused a second time at 1200, the part is free again by 3200. The third refusal, at
         // 3300, holds it until 6300.
         ASSERT_TRUE(next_part(s, 3200, q));
         // A 500 counts like a 503; both add to the same row of failures.
         EXPECT_TRUE(take_part_answer(s, q, 500, 3300));
         EXPECT_EQ(s.failures, 3u);
         EXPECT_FALSE(next_part(s, 6299, q));
         ASSERT_TRUE(next_part(s, 6300, q));
         EXPECT_EQ(q.index, 0u);
         EXPECT_TRUE(take_part_answer(s, q, 503, 6400));
         EXPECT_EQ(s.let_go, 1);
         EXPECT_EQ(s.let_go_pace, 0);
         EXPECT_EQ(s.state, 0);
         // Letting go also has to empty the data and the resend list, so nothing of this snapshot
         // is left to be sent.
         EXPECT_TRUE(s.data.empty() && s.resend.empty());
         // There are two counters because a snapshot given up for its pace gets other words than
         // one given up for refusals.
         int32_t logged = 0, logged_pace = 0;
         EXPECT_EQ(let_go_line(s, logged, logged_pace),
                   "watching: the snapshot let go (a watcher come late catches up from the match's start)");
         EXPECT_EQ(refusal_line(503), "watching: a part of the snapshot wasn't taken (503)");
       }},
      {"the worked pace example: count 64 goes on, count 200 is let go",
       [] {
         for (uint32_t count : {64u, 200u}) {
           Snapper s = sending(size_t(count) * 32768);
           s.best_rtt_ms = 100;
           PartSent p;
           ASSERT_TRUE(next_part(s, 9600, p));
           EXPECT_EQ(s.last_part_ms, 9600);
           // Before any answer the pause comes from the part's size alone: 87.38 ms for 32,768
           // bytes, or about 375 bytes a millisecond.
           EXPECT_NEAR(s.next_send_ms, 9687.38, 0.01);
           EXPECT_EQ(p.count, count);
           take_part_answer(s, p, 200, 10000);
           EXPECT_EQ(s.parts_acked, 1u);
           // 10000 - 9600 - 100 leaves 300, so parts go every 600 ms, the next at 9600 + 600 =
           // 10200. The 63 parts left then need about 38 s. The 199 left of the larger snapshot
           // need about 119 s, and with 10 s gone they would end near 129 s, past the time at
           // which the last case lets go.
           EXPECT_EQ(s.extra_ms, 300);
           int32_t logged = 0, logged_pace = 0;
           if (count == 64) {
             EXPECT_EQ(s.state, 2);
             EXPECT_EQ(s.next_send_ms, 10200);
             PartSent a, b;
             EXPECT_FALSE(next_part(s, 10199, a));
             ASSERT_TRUE(next_part(s, 10200, a));
             ASSERT_TRUE(next_part(s, 10800, b)) << "up to 2 in flight";
             EXPECT_EQ(let_go_line(s, logged, logged_pace), "");
           } else {
             EXPECT_EQ(s.state, 0);
             EXPECT_EQ(s.let_go_pace, 1);
             EXPECT_EQ(let_go_line(s, logged, logged_pace),
                       "watching: the snapshot let go: at its pace it wouldn't be sent in time (a watcher come "
                       "late catches up from the match's start)");
           }
         }
       }},
      {"an earlier snapshot's answer only lowers parts_in_flight",
       [] {
         Snapper s = sending(3 * 32768);
         PartSent p;
         ASSERT_TRUE(next_part(s, 0, p));
         PartSent old = p;
         // The frame tells a part of an earlier snapshot from one of the current one, which is at
         // frame 700.
         old.frame = 100;
         s.parts_in_flight = 2;
         EXPECT_FALSE(take_part_answer(s, old, 200, 50));
         EXPECT_TRUE(take_part_answer(s, old, 500, 60)) << "a refusal is logged";
         // The slots are shared between snapshots, so a late answer has to give its slot back or
         // the new one would be held up. Nothing else of the new one may change: an old refusal
         // must not count as its failure.
         EXPECT_EQ(s.parts_in_flight, 0);
         EXPECT_EQ(s.parts_acked, 0u);
         EXPECT_EQ(s.failures, 0u);
         EXPECT_TRUE(s.resend.empty());
         EXPECT_EQ(s.extra_ms, -1);
         // An answer may also arrive when no snapshot is being sent; it must neither bring the
         // count below zero nor mark anything as sent.
         Snapper idle;
         idle.parts_in_flight = 1;
         EXPECT_FALSE(take_part_answer(idle, p, 200, 70));
         EXPECT_EQ(idle.parts_in_flight, 0);
         EXPECT_EQ(idle.sent, 0);
       }},
      {"the sent line",
       [] {
         Snapper s;
         s.sent = 1;
         s.frame = 3600;
         // A megabyte is 1,000,000 bytes here: 25,000,000 prints as 25.0 MB and 6,500,000 as 6.50
         // MB. Sending is shown in seconds, the copying and packing in milliseconds.
         s.raw_size = 25000000;
         s.packed_size = 6500000;
         s.copy_ms = 12;
         s.pack_ms = 180;
         s.send_ms = 9500;
         int32_t logged = 0;
         EXPECT_EQ(sent_line(s, logged),
                   "watching: a snapshot for a watcher come late, frame 3600: 25.0 MB, 6.50 MB packed; copied in "
                   "12 ms, packed in 180 ms (on its own thread), sent in 9.5 s");
         EXPECT_EQ(logged, 1);
       }},
      {"the limit seen by the parts out lets go",
       [] {
         Snapper s = sending(3 * 32768);
         PartSent p;
         // next_part checks the time since job_start_ms itself, so a snapshot is let go even if no
         // answer ever comes.
         EXPECT_FALSE(next_part(s, 120001, p));
         EXPECT_EQ(s.let_go, 1);
         EXPECT_EQ(s.state, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

} // namespace
