// The host's publication: inputs and hashes kept from a running match, the
// records built at the lobby's pace, and the lobby's answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/watch/publish.h"
#include "tests/support/net_match.h"

namespace {

using namespace vfnet;
using namespace vfnet::watch;

// A frames record as the lobby reads it.
struct Sent {
  // The defaults matter when a record is cut: read_sent fills the fields in record order, so after
  // a failure the ones not reached still hold these values.
  uint64_t id = 0;
  uint32_t first = 0, count = 0;
  std::vector<uint16_t> words;
  std::vector<HashEntry> hashes;
  std::array<uint8_t, 4> score{};
  uint8_t flags = 0;
};

// Reads the fields one by one in the order the host writes them, so a field added, moved or
// resized in push_payload must be changed here as well. It succeeds only when the reader never ran
// short and no byte is left over.
bool read_sent(const Bytes& b, Sent& s) {
  Reader r(b.data(), b.size());
  if (!read_frame_record(r, frames_record, s.id))
    return false;
  s.first = r.read_u32();
  s.count = r.read_u32();
  // A frame is two 16-bit words, hence four bytes. Checking the whole block first keeps a bad
  // count from growing the vector word by word.
  if (!r.need(size_t(s.count) * 4))
    return false;
  for (uint32_t i = 0; i < 2 * s.count; ++i)
    s.words.push_back(r.read_u16());
  const uint16_t n = r.read_u16();
  // The hash count isn't checked against the bytes left beforehand; testing r.ok on each turn ends
  // the loop at the first entry that runs short.
  for (uint16_t i = 0; i < n && r.ok; ++i) {
    const uint32_t f = r.read_u32();
    s.hashes.push_back({f, r.read_u64()});
  }
  for (auto& x : s.score)
    x = r.read_u8();
  s.flags = r.read_u8();
  // Leftover bytes count as failure too, so a record with an extra field at its end doesn't pass
  // unnoticed.
  return r.ok && r.left() == 0;
}

// Builds a publication as if a match had run, without a session. Each word names its frame and its
// side: frame 3 gives 0x0003 and 0x8003, so a shifted or swapped pair shows up in a comparison.
// That holds while frames stay below 0x8000. With hash_every 0 no hashes are kept; with 100 they
// stand at frames 0, 100, 200 and so on.
Publication running(uint32_t frames, uint32_t hash_every = 0) {
  Publication p;
  p.on = true;
  p.start.id = 0x1122334455667788ull;
  p.start.info.game = "vf4";
  for (uint32_t f = 0; f < frames; ++f) {
    p.inputs.push_back(uint16_t(f));
    p.inputs.push_back(uint16_t(0x8000 | f));
    if (hash_every && f % hash_every == 0)
      p.hashes[f] = 0xABCD0000ull + f;
  }
  return p;
}

// Takes the start record, as a lobby that says "ok" does.
void start_taken(Publication& p, Snapper& s, double now) {
  // Leaves the publication started, with nothing in flight, a pace of 200 ms and last_ok_ms at now
  // + 20. A failed ASSERT here returns from this helper alone; the calling test runs on.
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, now));
  ASSERT_EQ(pay.kind, 1);
  EXPECT_TRUE(apply_push_answer(p, s, pay, now, read_push_answer(R"({"ok":true,"every":200})"), now + 20));
}

TEST(WatchPublish, KeepsTheSettledPairsAndHashesOfARunningMatch) {
  qv::net::Match m({}, 9);
  Publication p;
  keep_input(p, *m.host.session); // off: nothing kept
  p.on = true;
  ASSERT_TRUE(m.run_until_frames(600, 60000));
  // The first call comes after some 600 frames have already been played, so keep_input has to
  // catch up from frame 0 and not just add the newest pair.
  for (int i = 0; i < 400; ++i) {
    m.tick();
    keep_input(p, *m.host.session);
  }
  const Session& h = *m.host.session;
  // A pair is settled once the frame has run and both sides' words for it are in, so the shortest
  // of the three lengths is the number of pairs that may be published.
  const uint32_t n = uint32_t(std::min({size_t(h.frame), h.local_inputs.size(), h.peer_inputs.size()}));
  ASSERT_EQ(p.kept(), n);
  ASSERT_GT(n, 600u);
  for (uint32_t f = 0; f < n; ++f) {
    ASSERT_EQ(p.inputs[2 * f], h.local_inputs[f]) << f;
    // Comparing with the guest's own list, not with what the host holds for its peer, would expose
    // a guessed word that had been published as a real one.
    ASSERT_EQ(p.inputs[2 * f + 1], m.guest.session->local_inputs[f]) << f; // the guest's own words
  }
  ASSERT_FALSE(p.hashes.empty());
  // The session may already hold hashes for frames past the settled ones; those are not required
  // of the publication. The hash of frame n itself is.
  for (const auto& [frame, hash] : h.own_hashes) {
    if (frame <= n) {
      EXPECT_EQ(p.hashes.at(frame), hash) << frame;
    }
  }
  EXPECT_EQ(p.last_hash_frame, int64_t(p.hashes.rbegin()->first));

  // Given up: nothing more is kept.
  p.gave_up = true;
  // The match goes on for 100 more ticks, so there are new pairs to take; an unchanged size shows
  // that gave_up stops the keeping, not a lack of input.
  const size_t before = p.inputs.size();
  for (int i = 0; i < 100; ++i)
    m.tick();
  keep_input(p, *m.host.session);
  EXPECT_EQ(p.inputs.size(), before);
}

TEST(WatchPublish, StartFirstThenFramesAtThePaceWithTwoInFlightAtMost) {
  Publication p = running(10);
  Snapper s;
  Payload a, b, c;
  ASSERT_TRUE(push_payload(p, a, 1000));
  EXPECT_EQ(a.kind, 1);
  EXPECT_EQ(a.bytes, write_start(p.start));
  // Even 49 seconds later the start record blocks everything else: without its acceptance the
  // lobby has no match to add frames to.
  EXPECT_FALSE(push_payload(p, b, 50000)) << "nothing beside an unanswered start record";
  EXPECT_TRUE(apply_push_answer(p, s, a, 1000, read_push_answer(R"({"ok":true,"every":500})"), 1100));
  EXPECT_TRUE(p.started);
  EXPECT_EQ(p.every_ms, 500);
  // The pace counts from the time of the last push, not from its answer: sent at 1000 with every
  // 500, the next may go at 1500 although the answer came at 1100.
  EXPECT_FALSE(push_payload(p, b, 1499));
  ASSERT_TRUE(push_payload(p, b, 1500));
  EXPECT_EQ(b.kind, 0);
  // With one push unanswered the wait grows to 3 x 500 ms, so after the push at 1500 the second
  // goes at 3000.
  EXPECT_FALSE(push_payload(p, c, 2999)) << "a second push waits three times every";
  ASSERT_TRUE(push_payload(p, c, 3000));
  EXPECT_EQ(p.in_flight, 2);
  // Two unanswered pushes close the gate whatever the clock says; an answer or drop_push has to
  // free a slot first.
  EXPECT_FALSE(push_payload(p, c, 90000));
}

// 5000 frames are more than one record takes, so the first push stops at 4096. Hashes follow the
// frames sent: 4000 is the last multiple of 100 inside, and 4100 has to wait.
TEST(WatchPublish, FramesRecordFromAckedFramesWithHashesUpToItsEnd) {
  Publication p = running(5000, 100);
  p.score = {1, 2, 3, 4};
  Snapper s;
  start_taken(p, s, 0);
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, 1000));
  Sent r;
  ASSERT_TRUE(read_sent(pay.bytes, r));
  EXPECT_EQ(r.id, p.start.id);
  EXPECT_EQ(r.first, 0u);
  EXPECT_EQ(r.count, 4096u);
  EXPECT_EQ(r.words[2 * 4095 + 1], uint16_t(0x8000 | 4095));
  ASSERT_EQ(r.hashes.size(), 41u); // frames 0, 100 .. 4000
  EXPECT_EQ(r.hashes.back().frame, 4000u);
  EXPECT_EQ(pay.last_hash_frame, 4000);
  EXPECT_EQ(r.score, p.score);

  // The lobby holds 3000: the next record starts there, the hashes it
  // acknowledged are gone and the rest go again.
  EXPECT_TRUE(apply_push_answer(p, s, pay, 1000, read_push_answer(R"({"has":3000})"), 1010));
  EXPECT_EQ(p.acked_frames, 3000u);
  // The hash at frame 3000 itself is dropped as well, since has 3000 covers hashes up to and
  // including that frame.
  EXPECT_EQ(p.hashes.begin()->first, 3100u);
  ASSERT_TRUE(push_payload(p, pay, 2000));
  Sent next;
  ASSERT_TRUE(read_sent(pay.bytes, next));
  EXPECT_EQ(next.first, 3000u);
  // 5000 kept less 3000 acknowledged leaves 2000, which fits under the limit of 4096.
  EXPECT_EQ(next.count, 2000u);
  EXPECT_EQ(next.hashes.front().frame, 3100u);
  EXPECT_EQ(next.hashes.back().frame, 4900u);
}

// With a hash at every frame the hash limit is reached before the frame limit. The payload then
// has to name 999, the last hash really carried, and not the last one kept.
TEST(WatchPublish, AtMostAThousandHashesARecord) {
  Publication p = running(1500, 1);
  Snapper s;
  start_taken(p, s, 0);
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, 1000));
  Sent r;
  ASSERT_TRUE(read_sent(pay.bytes, r));
  EXPECT_EQ(r.hashes.size(), 1000u);
  EXPECT_EQ(pay.last_hash_frame, 999);
}

// The lobby's answers, each applied to a frames push of a publication with
// 100 frames kept and 40 acknowledged.
TEST(WatchPublish, AnswersTable) {
  // The columns after accepted are the publication's state once the answer is applied. A refused
  // answer leaves acked at 40 and every at 777.
  struct Case {
    const char* name;
    uint8_t kind;
    const char* answer;
    bool accepted;
    uint32_t acked;
    double every;
    bool started;
  };
  // An acknowledgement can't move back or pass what is kept: of 40 acked and 100 kept, 10 gives 40
  // and 5000 gives 100. A negative has is the exception and resets to 0 with the start owed again.
  // An accepted answer sets the pace within 200 to 30000, and 200 if every is missing or no
  // number.
  const Case cases[] = {
      {"has within", 0, R"({"has":70,"every":1000})", true, 70, 1000, true},
      {"has above kept", 0, R"({"has":5000})", true, 100, 200, true},
      {"has below acked", 0, R"({"has":10})", true, 40, 200, true},
      {"has -1: all again", 0, R"({"has":-1})", true, 0, 200, false},
      {"has -7: all again", 0, R"({"has":-7})", true, 0, 200, false},
      {"every 50", 0, R"({"has":40,"every":50})", true, 40, 200, true},
      {"every 100000", 0, R"({"has":40,"every":100000})", true, 40, 30000, true},
      {"every a text", 0, R"({"has":40,"every":"900"})", true, 40, 200, true},
      {"frames without has", 0, R"({"every":900,"watchers":3})", false, 40, 777, true},
      {"has a text", 0, R"({"has":"70"})", false, 40, 777, true},
      {"not JSON", 0, "has: 70", false, 40, 777, true},
      {"start ok", 1, R"({"ok":true,"every":900})", true, 40, 900, true},
      {"start ok false", 1, R"({"ok":false,"every":900})", false, 40, 777, false},
      {"start ok 1", 1, R"({"ok":1})", false, 40, 777, false},
      {"start without ok", 1, R"({"has":0})", false, 40, 777, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Publication p = running(100);
    // A start record is answered while the publication hasn't started, a frames push after it has,
    // so the kind of the case sets both.
    p.started = c.kind == 0;
    p.acked_frames = 40;
    // 777 is a pace that no answer in the table asks for, so finding it afterwards proves the
    // field was left alone.
    p.every_ms = 777;
    p.in_flight = 1;
    p.last_ok_ms = 5;
    Snapper s;
    Payload sent;
    sent.kind = c.kind;
    EXPECT_EQ(apply_push_answer(p, s, sent, 900, read_push_answer(c.answer), 1000), c.accepted);
    EXPECT_EQ(p.in_flight, 0);
    EXPECT_EQ(p.retrying, !c.accepted);
    // An accepted answer moves last_ok_ms to the time it arrived, 1000, not to the 900 at which
    // the push was sent. A refused one must leave it, as giving up is counted from there.
    EXPECT_EQ(p.last_ok_ms, c.accepted ? 1000 : 5);
    EXPECT_EQ(p.acked_frames, c.acked);
    EXPECT_EQ(p.every_ms, c.every);
    EXPECT_EQ(p.started, c.started);
    EXPECT_FALSE(p.gave_up);
  }
}

// A refusal is still an answer and frees the slot, but it must not set started, which is what
// opens the way for frames.
TEST(WatchPublish, AStartRefusedWithOkFalseSendsNoFrames) {
  Publication p = running(100);
  Snapper s;
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, 0));
  EXPECT_FALSE(apply_push_answer(p, s, pay, 0, read_push_answer(R"({"ok":false})"), 10));
  ASSERT_TRUE(push_payload(p, pay, 3000));
  EXPECT_EQ(pay.kind, 1) << "the start goes again; no frames to a lobby that refused it";
}

TEST(WatchPublish, HasMinusOneSendsTheStartAndEveryFrameAgain) {
  Publication p = running(300);
  Snapper s;
  start_taken(p, s, 0);
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, 1000));
  EXPECT_TRUE(apply_push_answer(p, s, pay, 1000, read_push_answer(R"({"has":300})"), 1010));
  // All 300 frames are acknowledged by now and a push goes out regardless. That is how the host
  // hears that the lobby no longer has the match.
  ASSERT_TRUE(push_payload(p, pay, 2000));
  EXPECT_TRUE(apply_push_answer(p, s, pay, 2000, read_push_answer(R"({"has":-1})"), 2010));
  ASSERT_TRUE(push_payload(p, pay, 2020)) << "a start record waits for nothing";
  EXPECT_EQ(pay.kind, 1);
  EXPECT_TRUE(apply_push_answer(p, s, pay, 2020, read_push_answer(R"({"ok":true})"), 2030));
  ASSERT_TRUE(push_payload(p, pay, 3000));
  Sent r;
  ASSERT_TRUE(read_sent(pay.bytes, r));
  // Acknowledged inputs therefore have to stay in p.inputs: a lobby that answers -1 needs them all
  // again, from frame 0.
  EXPECT_EQ(r.first, 0u);
  EXPECT_EQ(r.count, 300u);
}

TEST(WatchPublish, GivesUpAfterAMinuteWithoutAnAcceptedPush) {
  Publication p = running(10);
  Snapper s;
  start_taken(p, s, 0); // last_ok_ms 20
  Payload pay;
  double now = 1000;
  int pushes = 0;
  // The cap of 1000 ends the loop should the publication never give up.
  while (push_payload(p, pay, now) && pushes < 1000) {
    ++pushes;
    // An empty text doesn't parse, so it counts as a refusal: the slot is freed for the next
    // round, while last_ok_ms stays at 20.
    apply_push_answer(p, s, pay, now, read_push_answer(""), now + 10);
    // Checked after every push, so giving up too early fails as well as too late. The push at
    // 59000 is answered 58990 ms after the last accepted one; the push at 61000 makes it 60990 and
    // ends it.
    EXPECT_EQ(p.gave_up, now + 10 - 20 > 60000) << now;
    now += 2000; // retrying: at most 2000 between pushes
  }
  EXPECT_TRUE(p.gave_up);
  EXPECT_GT(pushes, 25);
  EXPECT_FALSE(push_payload(p, pay, now + 1e6));
}

TEST(WatchPublish, RetryingShortensTheWaitToTwoSeconds) {
  Publication p = running(10);
  Snapper s;
  start_taken(p, s, 0);
  Payload pay;
  p.every_ms = 10000;
  ASSERT_TRUE(push_payload(p, pay, 10000));
  apply_push_answer(p, s, pay, 10000, read_push_answer(R"({"error":"busy"})"), 10010);
  p.every_ms = 10000; // a refused answer leaves the pace
  // While retrying, the wait is the smaller of the pace and 2000 ms: the next push is due at 12000
  // instead of 20000.
  EXPECT_FALSE(push_payload(p, pay, 11999));
  EXPECT_TRUE(push_payload(p, pay, 12000));
}

// drop_push frees the slot without an answer. Flags and pace have to be set before push_payload,
// which writes the flags into the record and checks the pace.
TEST(WatchPublish, TheFinalPushGoesAtOnce) {
  Publication p = running(10);
  Snapper s;
  start_taken(p, s, 0);
  Payload pay;
  ASSERT_TRUE(push_payload(p, pay, 1000));
  // The match ends with that push in flight: it is dropped, then the final one.
  drop_push(p, 1001);
  EXPECT_EQ(p.in_flight, 0);
  EXPECT_TRUE(p.retrying);
  p.flags |= 1;
  // With a pace of 0 the push may leave 2 ms after the one at 1000; at 200 ms it would be held
  // back.
  p.every_ms = 0;
  ASSERT_TRUE(push_payload(p, pay, 1002));
  Sent r;
  ASSERT_TRUE(read_sent(pay.bytes, r));
  EXPECT_EQ(r.flags, 1);
  // Without waiting until an answer sets "every" again.
  drop_push(p, 1003);
  EXPECT_TRUE(push_payload(p, pay, 1003));
}

TEST(WatchPublish, SnapAndRoundTrip) {
  struct Case {
    const char* answer;
    double sent, now;
    double rtt_before, rtt_at_before;
    bool wanted;
    double rtt, rtt_at;
  };
  // The round trip is now less sent: 150 - 100 = 50 beats 80 and replaces it, and 90 replaces 80
  // only because that estimate has grown old. The fourth row lacks has and is refused, yet its
  // timing still counts. Only a JSON true asks for a snapshot, not "true" or 1.
  const Case cases[] = {
      {R"({"has":1,"snap":true})", 100, 150, 80, 120, true, 50, 150},        // shorter
      {R"({"has":1,"snap":"true"})", 100, 190, 80, 120, false, 80, 120},     // longer, recent
      {R"({"has":1,"snap":1})", 20000, 20090, 80, 120, false, 90, 20090},    // longer, 10 s old
      {R"({"snap":true})", 100, 150, 80, 120, false, 50, 150},               // not accepted: no snap
      {R"({"has":1})", 100, 90, 80, 120, false, 80, 120},                    // negative round trip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Publication p = running(10);
    p.started = true;
    p.in_flight = 1;
    Snapper s;
    s.best_rtt_ms = c.rtt_before;
    s.best_rtt_at_ms = c.rtt_at_before;
    // A default payload is a frames push, which is why has decides whether these answers are
    // accepted.
    Payload sent;
    apply_push_answer(p, s, sent, c.sent, read_push_answer(c.answer), c.now);
    EXPECT_EQ(s.wanted, c.wanted);
    EXPECT_EQ(s.best_rtt_ms, c.rtt);
    EXPECT_EQ(s.best_rtt_at_ms, c.rtt_at);
  }
}

TEST(WatchPublish, ReadsTheAnswerKeys) {
  PushAnswer a = read_push_answer(R"({"ok":true,"has":2e9,"watchers":-4,"every":300,"wake":true,"off":true})");
  EXPECT_TRUE(a.parsed && a.ok_bool && a.ok && a.has_number && a.wake && a.off);
  // The key reader applies limits of its own: has stops at 1,000,000,000 and watchers is held
  // between 0 and 10,000,000. Bringing has down to the frames kept is left to apply_push_answer.
  EXPECT_EQ(a.has, 1000000000);
  EXPECT_EQ(a.watchers, 0);
  EXPECT_EQ(every_from(a), 300);
  a = read_push_answer(R"({"watchers":123456789,"off":"true","wake":1})");
  EXPECT_EQ(a.watchers, 10000000);
  EXPECT_FALSE(a.off || a.wake || a.has_number || a.ok_bool);
  EXPECT_EQ(every_from(a), 200);
  // An array is valid JSON, but an answer has to be an object.
  EXPECT_FALSE(read_push_answer("[1,2]").parsed);
  EXPECT_FALSE(read_push_answer("").parsed);
}

} // namespace
