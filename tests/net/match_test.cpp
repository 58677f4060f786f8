// One session against hand-made packets: the parsing rules of the
// handshake and of the running match.
#include "net/session.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_match.h"
#include "tests/support/net_memory_link.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::net;
using vfnet::Bytes;
using vfnet::Session;

Bytes hello_packet(uint64_t id, uint16_t protocol, const std::string& version, uint64_t rom = 0x1234) {
  Bytes b = vfnet::packet_header(vfnet::hello, id);
  vfnet::put_u16(b, protocol);
  vfnet::put_text8(b, "vf4 test");
  vfnet::put_text8(b, version);
  vfnet::put_u64(b, rom);
  vfnet::put_text8(b, "GUEST");
  vfnet::put_u8(b, 2);
  return b;
}

Bytes answer_packet(uint64_t id, uint32_t size, uint32_t count, uint64_t nonce) {
  Bytes b = vfnet::packet_header(vfnet::host_answer, id);
  vfnet::put_text8(b, "HOST");
  vfnet::put_u32(b, size);
  vfnet::put_u32(b, count);
  vfnet::put_u64(b, nonce);
  return b;
}

Bytes chunk_packet(uint64_t id, uint32_t index, const Bytes& data) {
  Bytes b = vfnet::packet_header(vfnet::settings_chunk, id);
  vfnet::put_u32(b, index);
  vfnet::put_u16(b, uint16_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

Bytes ack_packet(uint64_t id, uint32_t count, uint64_t nonce) {
  Bytes b = vfnet::packet_header(vfnet::settings_ack, id);
  vfnet::put_u32(b, count);
  vfnet::put_u64(b, nonce);
  return b;
}

struct Inputs {
  uint32_t ack = 0, frame = 0;
  int8_t advantage = 0;
  uint32_t time = 0, echo = 0;
  uint16_t hold = 0;
  uint32_t hash_frame = 0xFFFFFFFF;
  uint64_t hash = 0;
  uint32_t first = 0;
  std::vector<uint16_t> words;
  int capacity = 255; // -1: byte left out
};

Bytes inputs_packet(uint64_t id, const Inputs& in) {
  Bytes b = vfnet::packet_header(vfnet::inputs, id);
  vfnet::put_u32(b, in.ack);
  vfnet::put_u32(b, in.frame);
  vfnet::put_u8(b, uint8_t(in.advantage));
  vfnet::put_u8(b, 0);
  vfnet::put_u32(b, in.time);
  vfnet::put_u32(b, in.echo);
  vfnet::put_u16(b, in.hold);
  vfnet::put_u32(b, in.hash_frame);
  vfnet::put_u64(b, in.hash);
  vfnet::put_u32(b, in.first);
  vfnet::put_u8(b, uint8_t(in.words.size()));
  for (uint16_t w : in.words)
    vfnet::put_u16(b, w);
  if (in.capacity >= 0)
    vfnet::put_u8(b, uint8_t(in.capacity));
  return b;
}

int count_type(const MemoryLink& l, int type) {
  int n = 0;
  for (const auto& d : l.sent)
    n += d.size() > 4 && d[4] == type;
  return n;
}

struct HostAlone {
  MemoryLink link;
  FakeGame game;
  Session s;
  std::vector<std::string> lines;
  explicit HostAlone(std::vector<uint8_t> block = std::vector<uint8_t>(40000, 1), Session::Config c = {})
      : s(&link, &game, test_identity("H"), c, true, std::move(block)) {
    s.log = [this](const std::string& l) { lines.push_back(l); };
  }
  void give(const Bytes& b, double now) {
    link.inbox.push_back(b);
    s.poll(now);
  }
};

struct GuestAlone {
  MemoryLink link;
  FakeGame game;
  Session s;
  explicit GuestAlone(Session::Config c = {}) : s(&link, &game, test_identity("G"), c, false, {}) {}
  void give(const Bytes& b, double now) {
    link.inbox.push_back(b);
    s.poll(now);
  }
  uint32_t last_ack() const {
    for (auto it = link.sent.rbegin(); it != link.sent.rend(); ++it)
      if ((*it)[4] == vfnet::settings_ack) {
        vfnet::Reader r(it->data() + 13, it->size() - 13);
        return r.read_u32();
      }
    return 0xFFFFFFFF;
  }
  // Running, with a 0-byte block and a start packet.
  void run_match(double now = 10) {
    give(answer_packet(s.session_id, 0, 0, 5), now);
    give(vfnet::packet_header(vfnet::start, s.session_id), now);
  }
};

// The guest's ring is filled as soon as its game has booted, while it
// waits for the host's start (one save, the other slots copies of it): the
// match's first pass then saves over the same states, and no slot is taken
// for a frame before the match.
TEST(SessionPackets, TheGuestFillsItsRingWhenItsGameBoots) {
  GuestAlone g;
  g.give(answer_packet(g.s.session_id, 0, 0, 5), 10);
  ASSERT_EQ(g.game.begins, 1);
  ASSERT_EQ(g.s.state, 0);
  EXPECT_EQ(g.game.saves, 1);
  for (const auto& slot : g.s.snapshots)
    EXPECT_EQ(slot, g.game.mem);
  g.give(vfnet::packet_header(vfnet::start, g.s.session_id), 20);
  ASSERT_EQ(g.s.state, 1);
  EXPECT_EQ(g.game.saves, 10);
  for (size_t k = 0; k < g.s.snapshots.size(); ++k) {
    EXPECT_EQ(g.s.snapshots[k], g.game.mem);
    EXPECT_EQ(g.s.snapshot_frames[k], -1);
  }
}

TEST(SessionPackets, HelloRules) {
  // Protocol 3 with the same version text is a version refusal.
  {
    Session::Config lobby;
    lobby.session_id = 9;
    HostAlone h({}, lobby);
    h.give(hello_packet(9, 3, "t1"), 10);
    EXPECT_EQ(h.s.events.back().text, "Your opponent has t1, you have t1: you both need the same version.");
  }
  // A second hello only re-answers, paced, at most ten in all; one settle, one log line.
  HostAlone h;
  for (int i = 0; i < 40; ++i)
    h.give(hello_packet(42, 2, "t1"), 10 + 60.0 * i);
  EXPECT_EQ(h.link.settles, 1);
  EXPECT_EQ(h.lines.size(), 1u);
  EXPECT_EQ(count_type(h.link, vfnet::host_answer), 10);
  EXPECT_EQ(h.s.session_id, 42u);
  EXPECT_EQ(h.game.flags_seen, "");
  // A hello with another id after acceptance is dropped.
  size_t before = h.link.sent.size();
  h.give(hello_packet(43, 2, "t1"), 5000);
  EXPECT_EQ(h.link.sent.size(), before);
  // A hello that ends before the delay byte is ignored.
  HostAlone cut;
  Bytes b = hello_packet(1, 2, "t1");
  b.pop_back();
  cut.give(b, 10);
  EXPECT_FALSE(cut.s.session_id_known);
}

TEST(SessionPackets, SixtyFourDatagramsAPollDroppedOnesIncluded) {
  GuestAlone g;
  g.run_match();
  for (int i = 0; i < 70; ++i)
    g.link.inbox.push_back({'V', 'F', 'N'}); // too short: dropped, but counted
  g.link.inbox.push_back(vfnet::packet_header(vfnet::bye, g.s.session_id));
  g.s.poll(20);
  EXPECT_EQ(g.s.state, 1);
  EXPECT_EQ(g.link.inbox.size(), 7u);
  g.s.poll(30);
  EXPECT_EQ(g.s.end_reason, Session::peer_left);
  // Another id or magic is dropped without counting as heard.
  GuestAlone h;
  h.run_match(1);
  Bytes other = vfnet::packet_header(vfnet::bye, h.s.session_id + 1);
  h.give(other, 900);
  Bytes magic = vfnet::packet_header(vfnet::bye, h.s.session_id);
  magic[0] = 'X';
  h.give(magic, 1000);
  EXPECT_EQ(h.s.state, 1);
  EXPECT_EQ(h.s.last_heard, 1);
}

TEST(SessionPackets, ChunkWindowAndResends) {
  HostAlone h(std::vector<uint8_t>(32908, 3)); // 33 chunks
  h.give(hello_packet(1, 2, "t1"), 10);
  ASSERT_EQ(h.s.chunk_count, 33u);
  uint64_t n = h.s.nonce;
  h.give(ack_packet(1, 0, n + 1), 20); // another nonce: ignored
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 0);
  h.give(ack_packet(1, 0, n), 20);
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 32);
  h.give(ack_packet(1, 1, n), 30); // first advancing ack: [32, 33)
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 33);
  EXPECT_EQ(h.link.sent.back().size(), 13 + 6 + size_t(32908 - 32 * 1024));
  h.give(ack_packet(1, 1, n), 40);  // not advancing
  h.give(ack_packet(1, 34, n), 40); // above the count
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 33);
  EXPECT_EQ(h.s.chunks_done, 1u);
  // Stalled acks: resend from the acknowledged count after 300 ms.
  h.s.poll(329);
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 33);
  h.s.poll(331);
  EXPECT_EQ(count_type(h.link, vfnet::settings_chunk), 33 + 32);
}

TEST(SessionPackets, GuestTakesChunksInOrderOnlyWhole) {
  GuestAlone g;
  uint64_t id = g.s.session_id;
  const uint32_t size = 6 * 1024 + 10; // 7 chunks
  g.give(answer_packet(id, size, 7, 77), 10);
  ASSERT_EQ(g.s.chunk_count, 7u);
  EXPECT_EQ(g.last_ack(), 0u);
  Bytes full(1024, 0xAB), tail(10, 0xCD);
  for (uint32_t i : {0u, 1u, 2u, 4u, 5u})
    g.give(chunk_packet(id, i, full), 20);
  EXPECT_EQ(g.last_ack(), 3u);
  // A short chunk in the middle would leave zeros behind: refused.
  g.give(chunk_packet(id, 3, Bytes(1000, 0xAB)), 30);
  EXPECT_EQ(g.last_ack(), 3u);
  g.give(chunk_packet(id, 6, Bytes(11, 0xCD)), 30); // the last holds exactly the rest
  EXPECT_EQ(g.last_ack(), 3u);
  g.give(chunk_packet(id, 7, tail), 30); // index past the count
  g.give(chunk_packet(id, 3, full), 40);
  EXPECT_EQ(g.last_ack(), 6u);
  EXPECT_FALSE(g.s.game_begun);
  g.give(chunk_packet(id, 6, tail), 50);
  EXPECT_TRUE(g.s.game_begun);
  EXPECT_EQ(g.last_ack(), 7u);
  Bytes want(size, 0xAB);
  std::fill(want.end() - 10, want.end(), 0xCD);
  EXPECT_EQ(g.game.begun_with, want);
  EXPECT_EQ(count_type(g.link, vfnet::ready), 1);
}

TEST(SessionPackets, HostAnswersTheGuestIgnores) {
  struct Case {
    const char* what;
    uint32_t size, count;
  } cases[] = {{"over the limit", 4194305, 4097}, {"wrong count", 2048, 3}, {"zero count", 10, 0}};
  for (const auto& c : cases) {
    GuestAlone g;
    g.give(answer_packet(g.s.session_id, c.size, c.count, 1), 10);
    EXPECT_EQ(g.s.chunk_count, 0u) << c.what;
    EXPECT_TRUE(g.s.peer_name.empty()) << c.what;
    for (double t = 100; t <= 15100; t += 100)
      g.s.poll(t);
    EXPECT_EQ(g.s.end_reason, Session::no_answer) << c.what;
    EXPECT_GT(count_type(g.link, vfnet::hello), 100) << c.what;
  }
}

TEST(SessionPackets, RefusalCodesOnTheGuest) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{1, "The host has 2.0, you have t1: you both need the same version."},
               {2, "The host is playing another game."},
               {3, "Your game files (the ROM) aren't the same as the host's."},
               {9, "The host couldn't take you."}};
  for (const auto& c : cases) {
    GuestAlone g;
    Bytes b = vfnet::packet_header(vfnet::refusal, g.s.session_id);
    vfnet::put_u8(b, uint8_t(c.code));
    vfnet::put_text8(b, "2.0");
    g.give(b, 10);
    EXPECT_EQ(g.s.events.back().text, c.text);
  }
}

TEST(SessionPackets, ByeAndResumed) {
  GuestAlone g;
  g.run_match();
  ASSERT_EQ(g.s.state, 1);
  g.s.poll(1100);
  EXPECT_TRUE(g.s.interrupted);
  EXPECT_EQ(g.s.events.back().kind, Session::interrupted_event);
  EXPECT_EQ(g.s.events.back().text, "Connection interrupted");
  // Any accepted packet, even of a type that does not apply here.
  g.give(vfnet::packet_header(vfnet::settings_ack, g.s.session_id), 1200);
  EXPECT_FALSE(g.s.interrupted);
  EXPECT_EQ(g.s.events.back().kind, Session::resumed);
  g.give(vfnet::packet_header(vfnet::bye, g.s.session_id), 1300);
  EXPECT_EQ(g.s.peer_bye_reason, 0);
  EXPECT_EQ(g.s.end_reason, Session::peer_left);
  size_t sent = g.link.sent.size();
  g.give(vfnet::packet_header(vfnet::bye, g.s.session_id), 1400);
  g.s.leave(0);
  EXPECT_EQ(g.link.sent.size(), sent);
  EXPECT_EQ(g.link.inbox.size(), 1u); // an ended session takes nothing
}

TEST(SessionPackets, ConnectionWatch) {
  GuestAlone g;
  g.run_match(1);
  ASSERT_EQ(g.s.state, 1);
  size_t before = size_t(count_type(g.link, vfnet::inputs));
  for (double t = 2; t <= 1001; t += 1)
    g.s.poll(t);
  EXPECT_EQ(size_t(count_type(g.link, vfnet::inputs)) - before, 20u); // every 50 ms
  EXPECT_FALSE(g.s.interrupted);
  g.s.poll(1002);
  EXPECT_TRUE(g.s.interrupted);
  g.s.poll(8001);
  EXPECT_EQ(g.s.state, 1);
  g.s.poll(8002);
  EXPECT_EQ(g.s.end_reason, Session::lost);
  EXPECT_EQ(g.s.events.back().text, "The connection to your opponent was lost.");
}

TEST(RunningMatch, InputsPacketsOut) {
  GuestAlone g;
  g.run_match();
  auto& s = g.s;
  s.local_inputs.assign(300, 0);
  for (size_t i = 0; i < 300; ++i)
    s.local_inputs[i] = uint16_t(i);
  s.send_inputs();
  const Bytes& p = g.link.sent.back();
  ASSERT_EQ(p.size(), 51 + 2 * 240u); // the oldest 240
  vfnet::Reader r(p.data() + 45, p.size() - 45);
  EXPECT_EQ(r.read_u32(), 0u);
  EXPECT_EQ(r.read_u8(), 240);
  s.acked_local = 300;
  s.send_inputs();
  EXPECT_EQ(g.link.sent.back().size(), 51u);
  vfnet::Reader q(g.link.sent.back().data() + 45, 6);
  EXPECT_EQ(q.read_u32(), 300u);
  EXPECT_EQ(q.read_u8(), 0);
  EXPECT_EQ(g.link.sent.back()[50], 255); // capacity unknown
}

TEST(RunningMatch, InputsPacketsIn) {
  GuestAlone g;
  g.run_match();
  auto& s = g.s;
  uint64_t id = s.session_id;
  s.local_inputs.assign(10, 0);
  s.frame = 5;
  s.used_peer_inputs = {1, 1, 1, 1, 1};
  Inputs in;
  in.ack = 50; // more than the local words: only up to them
  in.words = {1, 1, 2};
  in.capacity = 3;
  g.give(inputs_packet(id, in), 20);
  EXPECT_EQ(s.acked_local, 10u);
  EXPECT_EQ(s.peer_inputs, (std::vector<uint16_t>{1, 1, 2}));
  EXPECT_EQ(s.rollback_from, 2u);
  EXPECT_EQ(s.peer_rollback, 3);
  in.ack = 4; // never back
  in.first = 2;
  in.words = {2, 1, 9}; // overlaps: only frames 3 and 4 are new; 3 equals what was used
  in.capacity = -1;
  g.give(inputs_packet(id, in), 30);
  EXPECT_EQ(s.acked_local, 10u);
  EXPECT_EQ(s.peer_inputs, (std::vector<uint16_t>{1, 1, 2, 1, 9}));
  EXPECT_EQ(s.rollback_from, 2u);
  EXPECT_EQ(s.peer_rollback, 3); // no capacity byte: kept
  in.first = 7; // after a gap
  in.words = {5};
  g.give(inputs_packet(id, in), 40);
  EXPECT_EQ(s.peer_inputs.size(), 5u);
  // Words at or beyond frame + max_rollback + 26 are not taken.
  in.first = 5;
  in.words = std::vector<uint16_t>(40, 3);
  g.give(inputs_packet(id, in), 50);
  EXPECT_EQ(s.peer_inputs.size(), size_t(5 + 7 + 26));
  // Two words announced, one there: ignored.
  Bytes b = inputs_packet(id, in);
  b.resize(b.size() - 1 - 2 * 39);
  size_t have = s.peer_inputs.size();
  g.give(b, 60);
  EXPECT_EQ(s.peer_inputs.size(), have);
}

TEST(RunningMatch, RoundTripSamples) {
  struct Case {
    uint32_t echo_age; // now - echo
    uint16_t hold;
    bool taken;
  } cases[] = {{5000, 0, false}, {5000, 100, true}, {40, 50, false}, {80, 20, true}};
  GuestAlone g;
  g.run_match();
  auto& s = g.s;
  double now = 100000;
  int taken = 0;
  for (const auto& c : cases) {
    Inputs in;
    in.time = 1;
    in.echo = uint32_t(now) - c.echo_age;
    in.hold = c.hold;
    g.give(inputs_packet(s.session_id, in), now);
    taken += c.taken;
    EXPECT_EQ(s.ping_samples, uint64_t(taken));
    if (taken == 1) {
      EXPECT_EQ(s.ping_ms, 5000 - 100); // the first sample as it is
      EXPECT_EQ(s.jitter_ms, 0);
    }
    now += 10;
  }
  EXPECT_DOUBLE_EQ(s.ping_ms, 0.9 * 4900 + 0.1 * 60);
  EXPECT_DOUBLE_EQ(s.jitter_ms, 0.1 * (4900 - 60));
}

TEST(RunningMatch, PeerHashesKeepTheNewest64) {
  GuestAlone g;
  g.run_match();
  for (uint32_t f = 0; f < 65; ++f) {
    Inputs in;
    in.hash_frame = 1000 + f * 120;
    in.hash = f;
    g.give(inputs_packet(g.s.session_id, in), 20);
  }
  EXPECT_EQ(g.s.peer_hashes.size(), 64u);
  EXPECT_EQ(g.s.peer_hashes.begin()->first, 1120u);
}

TEST(RunningMatch, HashScheduleOverNineSlots) {
  struct Case {
    uint32_t distance; // frame - hashed frame when hashing starts
    std::vector<int> parts_per_step;
  } cases[] = {{1, {1, 1, 1, 1}}, {8, {4}}, {9, {4}}, {10, {}}};
  for (const auto& c : cases) {
    GuestAlone g;
    g.run_match();
    auto& s = g.s;
    ASSERT_EQ(s.snapshots.size(), 9u);
    s.frame = 120 + c.distance;
    s.peer_inputs.assign(s.frame, 0);
    s.next_hash_frame = 120;
    for (uint32_t f = s.frame >= 9 ? s.frame - 9 : 0; f < s.frame; ++f) {
      s.snapshots[f % 9] = std::vector<unsigned char>(64, uint8_t(f));
      s.snapshot_frames[f % 9] = int32_t(f);
    }
    std::vector<int> seen;
    for (int k = 0; k < 6; ++k) {
      int before = s.hashing ? s.hash_part : 0;
      bool had = s.own_hashes.count(120) != 0;
      s.report_desync(true);
      int after = s.hashing ? s.hash_part : (!had && s.own_hashes.count(120) ? 4 : before);
      if (after > before)
        seen.push_back(after - before);
      if (!s.hashing)
        break;
    }
    EXPECT_EQ(seen, c.parts_per_step) << c.distance;
    EXPECT_EQ(s.next_hash_frame, 240u) << c.distance;
    if (!c.parts_per_step.empty()) {
      // Four quarters after the skipped bytes, each through state_hash.
      const auto& snap = s.snapshots[120 % 9];
      uint64_t acc = 0x9E3779B97F4A7C15ull;
      size_t skip = 8, l = snap.size() - skip;
      for (size_t q = 0; q < 4; ++q)
        acc = (acc ^ vfnet::state_hash(snap.data() + skip + l * q / 4, l * (q + 1) / 4 - l * q / 4)) *
              0x100000001B3ull;
      EXPECT_EQ(s.own_hashes.at(120), acc);
    } else {
      EXPECT_TRUE(s.own_hashes.empty());
    }
  }
}

// A state of megabytes is hashed in even pieces over the steps left before
// its slot is saved over, a part going on across steps, and the value is
// still the four quarters' through state_hash.
TEST(RunningMatch, ALargeStateIsHashedInPiecesOverTheSlotsSteps) {
  GuestAlone g;
  g.run_match();
  auto& s = g.s;
  s.frame = 121;
  s.peer_inputs.assign(s.frame, 0);
  s.next_hash_frame = 120;
  std::vector<unsigned char> big(12u << 20);
  uint32_t x = 1;
  for (auto& b : big) {
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 23);
  }
  s.snapshots[120 % 9] = big;
  s.snapshot_frames[120 % 9] = 120;
  int steps = 0;
  for (; steps < 20 && !s.own_hashes.count(120); ++steps) {
    s.report_desync(true);
    if (!s.own_hashes.count(120))
      s.frame += 1;  // the next step comes a frame later
  }
  EXPECT_EQ(steps, 8);  // frames 121 to 128: the slot is saved over at 129
  ASSERT_EQ(s.own_hashes.count(120), 1u);
  uint64_t acc = 0x9E3779B97F4A7C15ull;
  size_t skip = 8, l = big.size() - skip;
  for (size_t q = 0; q < 4; ++q)
    acc = (acc ^ vfnet::state_hash(big.data() + skip + l * q / 4, l * (q + 1) / 4 - l * q / 4)) * 0x100000001B3ull;
  EXPECT_EQ(s.own_hashes.at(120), acc);
}

// A frame is hashed only once no pending rollback can change its state.
TEST(RunningMatch, APendingRollbackHoldsTheHashBack) {
  const struct {
    uint32_t rollback_from;
    bool starts;
  } cases[] = {{100, false}, {119, false}, {120, true}, {0xFFFFFFFF, true}};
  for (const auto& c : cases) {
    GuestAlone g;
    g.run_match();
    auto& s = g.s;
    s.frame = 124;
    s.peer_inputs.assign(s.frame, 0);
    s.next_hash_frame = 120;
    for (uint32_t f = s.frame - 9; f < s.frame; ++f) {
      s.snapshots[f % 9] = std::vector<unsigned char>(64, uint8_t(f));
      s.snapshot_frames[f % 9] = int32_t(f);
    }
    s.rollback_from = c.rollback_from;
    s.report_desync(true);
    EXPECT_EQ(s.hashing || s.own_hashes.count(120), c.starts) << c.rollback_from;
    EXPECT_EQ(s.next_hash_frame, c.starts ? 240u : 120u) << c.rollback_from;
  }
}

TEST(RunningMatch, UnequalHashesEndBothWays) {
  GuestAlone g;
  g.run_match();
  auto& s = g.s;
  s.own_hashes[120] = 5;
  Inputs in;
  in.hash_frame = 120;
  in.hash = 5;
  g.give(inputs_packet(s.session_id, in), 20);
  EXPECT_TRUE(s.peer_hashes.empty()); // matched and removed
  EXPECT_EQ(s.state, 1);
  s.own_hashes[240] = 6;
  in.hash_frame = 240;
  in.hash = 7;
  size_t before = g.link.sent.size();
  g.give(inputs_packet(s.session_id, in), 30);
  EXPECT_EQ(s.end_reason, Session::desync);
  EXPECT_EQ(s.events.back().text, "The match went out of step (a desync) at frame 240.");
  // Three last inputs packets carrying this side's hash of that frame.
  ASSERT_EQ(g.link.sent.size(), before + 3);
  vfnet::Reader r(g.link.sent.back().data() + 33, 12);
  EXPECT_EQ(r.read_u32(), 240u);
  EXPECT_EQ(r.read_u64(), 6u);
}

} // namespace
