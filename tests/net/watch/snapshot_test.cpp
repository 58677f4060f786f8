// Snapshot records: packing and the download's reader on good and bad
// records, the length limits, and the checks and loading of a snapshot
// into a viewer's game.
#include "net/watch/snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/watch/record.h"
#include "net/watch/viewer.h"
#include "tests/support/net_fake_game.h"

namespace {

using namespace vfnet;
using namespace vfnet::watch;

// Bytes depend on their position: i * 31 + seed alone would repeat every 256 bytes, and the XOR
// with i >> 9 changes the pattern every 512. With seed 1, byte 0 is 1, byte 1 is 32 and byte 512
// is 0.
Bytes state_of(size_t n, uint8_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i)
    b[i] = uint8_t((i * 31 + seed) ^ (i >> 9));
  return b;
}

// The hash skips the state's first 8 bytes. A failed pack is reported but doesn't stop the test,
// since EXPECT_TRUE doesn't return, and the caller still gets whatever out holds.
Bytes packed(const Bytes& state, const Bytes& extra = {}, uint32_t frame = 900, uint64_t id = 77) {
  Bytes out;
  EXPECT_TRUE(pack_snapshot(id, frame, 1, snapshot_hash(state.data(), state.data() + state.size(), 8), state.data(),
                            state.size(), extra, out));
  return out;
}

// Overwrites four bytes in place, lowest byte first: 5001 is 0x1389, so they become 89, 13, 0, 0
// in hex. There is no bounds check; at + 3 must lie inside b.
void set_u32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    b[at + size_t(k)] = uint8_t(v >> (8 * k));
}

TEST(SnapshotRecord, PacksAndReadsBack) {
  const Bytes state = state_of(300000);
  const Bytes extra = {1, 2, 3, 4, 5};
  const Bytes r = packed(state, extra, 4321);
  ASSERT_GT(r.size(), snapshot_fields_end);
  Reader h(r.data(), r.size());
  uint64_t id = 0;
  ASSERT_TRUE(read_frame_record(h, snapshot_record, id));
  EXPECT_EQ(id, 77u);
  Snapshot s;
  ASSERT_TRUE(read_snapshot(r.data(), r.size(), 0, UINT64_MAX, s));
  EXPECT_EQ(s.id, 77u);
  EXPECT_EQ(s.frame, 4321u);
  EXPECT_EQ(s.version, 1u);
  EXPECT_EQ(s.hash, snapshot_hash(state.data(), state.data() + state.size(), 8));
  EXPECT_EQ(s.state, state);
  EXPECT_EQ(s.extra, extra);
}

TEST(SnapshotRecord, AnEmptyStateWithTenExtraBytes) {
  const Bytes extra = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
  const Bytes r = packed({}, extra);
  Snapshot s;
  ASSERT_TRUE(read_snapshot(r.data(), r.size(), 0, UINT64_MAX, s));
  EXPECT_TRUE(s.state.empty());
  EXPECT_EQ(s.extra, extra);
}

TEST(SnapshotRecord, SixtyFourMebibytesTakenAndOneByteMoreRefused) {
  // Zeros pack well below the 16 MiB limit on packed bytes. The hash is given as 0 and the read
  // must still succeed: comparing the hash with the state is left to take_snapshot.
  Bytes state(max_snapshot_state, 0);
  Bytes r;
  ASSERT_TRUE(pack_snapshot(5, 1000, 1, 0, state.data(), state.size(), {}, r));
  Snapshot s;
  ASSERT_TRUE(read_snapshot(r.data(), r.size(), 0, UINT64_MAX, s));
  EXPECT_EQ(s.state.size(), max_snapshot_state);
  state.push_back(0);
  Bytes more;
  EXPECT_FALSE(pack_snapshot(5, 1000, 1, 0, state.data(), state.size(), {}, more));
  EXPECT_TRUE(more.empty());
  // A record that claims one byte more is refused by the reader too.
  set_u32(r, 30, uint32_t(max_snapshot_state + 1));
  Snapshot t;
  EXPECT_FALSE(read_snapshot(r.data(), r.size(), 0, UINT64_MAX, t));
  EXPECT_TRUE(t.state.empty()) << "nothing sized from a refused claim";
}

TEST(SnapshotRecord, BadDownloadsAreRefused) {
  const Bytes state = state_of(5000);
  const Bytes extra = {1, 2, 3};
  const Bytes good = packed(state, extra);
  // The good record's packed length, captured by value in the lambdas. The fields they overwrite
  // with set_u32 are the frame at 14, the state length at 30, the extra length at 34 and this
  // length at 38.
  const uint32_t plen = uint32_t(good.size() - snapshot_fields_end);
  struct Bad {
    const char* name;
    std::function<void(Bytes&)> spoil;
    // Inclusive bounds on the state's length. Cases that leave them out accept any length, so
    // their refusal must come from the spoilt bytes.
    uint64_t min_state = 0, max_state = UINT64_MAX;
  };
  const std::vector<Bad> bad = {
      {"another record type", [](Bytes& b) { b[4] = frames_record; }},
      {"id 0", [](Bytes& b) { std::fill(b.begin() + 6, b.begin() + 14, 0); }},
      {"the fields cut short", [](Bytes& b) { b.resize(40); }},
      {"the header only", [](Bytes& b) { b.resize(vfnet::watch::header_size); }},
      {"a packed length one byte short", [=](Bytes& b) { set_u32(b, 38, plen - 1); }},
      {"a packed length one byte long", [=](Bytes& b) { set_u32(b, 38, plen + 1); }},
      {"a packed length past 16 MiB", [](Bytes& b) { set_u32(b, 38, uint32_t(max_snapshot_packed + 1)); }},
      {"an extra length past 1 MiB", [](Bytes& b) { set_u32(b, 34, uint32_t(max_snapshot_extra + 1)); }},
      {"a state length past 64 MiB", [](Bytes& b) { set_u32(b, 30, 0xFFFFFFFF); }},
      {"frame 500,001", [](Bytes& b) { set_u32(b, 14, 500001); }},
      {"a state longer than the stream", [](Bytes& b) { set_u32(b, 30, 5001); }},
      {"a state shorter than the stream", [](Bytes& b) { set_u32(b, 30, 4999); }},
      {"extra bytes left unread", [](Bytes& b) { set_u32(b, 34, 2); }},
      {"no extra bytes claimed", [](Bytes& b) { set_u32(b, 34, 0); }},
      {"bytes after the stream's end",
       [=](Bytes& b) {
         // The claimed length grows with the added byte, so the two agree and the refusal has to
         // come from the stream ending early.
         b.push_back(0);
         set_u32(b, 38, plen + 1);
       }},
      {"the stream cut", [=](Bytes& b) {
         // Claimed and real lengths agree again, both 4 less, so the length check alone can't
         // refuse this one.
         b.resize(b.size() - 4);
         set_u32(b, 38, plen - 4);
       }},
      {"a broken stream", [](Bytes& b) { b[snapshot_fields_end + 3] ^= 0x5A; }},
      {"a state below the accepted range", [](Bytes&) {}, 5001, UINT64_MAX},
      {"a state above the accepted range", [](Bytes&) {}, 0, 4999},
  };
  Snapshot ok;
  // The unspoilt record must pass with both bounds equal to its 5000 bytes; otherwise the refusals
  // below could have another cause.
  ASSERT_TRUE(read_snapshot(good.data(), good.size(), 5000, 5000, ok));
  for (const Bad& c : bad) {
    Bytes b = good;
    c.spoil(b);
    Snapshot s;
    EXPECT_FALSE(read_snapshot(b.data(), b.size(), c.min_state, c.max_state, s)) << c.name;
  }
}

// A viewer in the middle of a match: 150 frames known at two words each, 100 of them played, and
// expected hashes on both sides of frame 900, the default snapshot's.
struct Loading : testing::Test {
  qv::net::FakeGame game;
  Viewer v;
  void SetUp() override {
    game.version = 1;
    game.set_state_size(20000);
    v.game = &game;
    v.started = true;
    v.match_id = 77;
    v.state = Viewer::catching_up;
    v.done = 100;
    v.inputs.assign(2 * 150, 3);
    v.hashes = {{60, 1}, {120, 2}, {960, 3}};
  }
  // Passes take_snapshot's checks unless a test changes it. The 20000 bytes match the size SetUp
  // gives the game, and the hash has to use game.skip.
  Snapshot snapshot(uint32_t frame = 900) {
    Snapshot s;
    s.id = 77;
    s.frame = frame;
    s.version = 1;
    s.state = state_of(20000, 5);
    s.hash = snapshot_hash(s.state.data(), s.state.data() + s.state.size(), game.skip);
    return s;
  }
};

TEST_F(Loading, ASnapshotLoadsAndTheViewerGoesOnFromIt) {
  const Snapshot s = snapshot();
  ASSERT_TRUE(take_snapshot(v, s));
  EXPECT_EQ(game.snapshot_loads, 1);
  EXPECT_EQ(game.mem, s.state);
  EXPECT_EQ(v.done, 900u);
  EXPECT_EQ(v.snapshot_frame, 900u);
  EXPECT_EQ(v.known(), 900u) << "the known frames reach the snapshot's";
  EXPECT_EQ(v.inputs[0], 3) << "the frames already known stay";
  // Inputs grow from 150 frames to 900, and the 750 that never arrived are zeros. This index is
  // the first word of the last one.
  EXPECT_EQ(v.inputs[2 * 899], 0);
  EXPECT_EQ(v.hashes.size(), 1u) << "hashes below the snapshot's frame go";
  EXPECT_EQ(v.hashes.begin()->first, 960u);
  EXPECT_EQ(v.state, Viewer::catching_up);
}

// A check that fails before the load leaves the viewer catching up; a failure in the load itself
// puts it out of step. Frame 100 equals done, so a snapshot must be strictly ahead to be taken.
TEST_F(Loading, RefusalsSayWhy) {
  struct Refusal {
    const char* why;
    std::function<void(Loading&, Snapshot&)> spoil;
    int32_t state_after;
  };
  const std::vector<Refusal> cases = {
      {"behind", [](Loading&, Snapshot& s) { s.frame = 100; }, Viewer::catching_up},
      {"behind", [](Loading&, Snapshot& s) { s.frame = 500001; }, Viewer::catching_up},
      {"another format", [](Loading& t, Snapshot&) { t.game.version = 0; }, Viewer::catching_up},
      {"another format", [](Loading&, Snapshot& s) { s.version = 2; }, Viewer::catching_up},
      {"its state's length isn't this build's", [](Loading&, Snapshot& s) { s.state.pop_back(); },
       Viewer::catching_up},
      {"its hash isn't its state's", [](Loading&, Snapshot& s) { s.state[19999] ^= 1; }, Viewer::catching_up},
      {"The match's snapshot couldn't be loaded.", [](Loading& t, Snapshot&) { t.game.refuse_snapshot = true; },
       Viewer::out_of_step},
      {"The match's snapshot wasn't taken whole.", [](Loading& t, Snapshot&) { t.game.load_snapshot_wrong = true; },
       Viewer::out_of_step},
  };
  for (const Refusal& c : cases) {
    // The fixture is built once for the whole test, so each case resets it by hand. SetUp doesn't
    // touch the two game flags or why, so they are cleared separately.
    SetUp();
    game.refuse_snapshot = game.load_snapshot_wrong = false;
    v.why.clear();
    Snapshot s = snapshot();
    c.spoil(*this, s);
    EXPECT_FALSE(take_snapshot(v, s)) << c.why;
    EXPECT_EQ(v.why, c.why);
    EXPECT_EQ(v.state, c.state_after) << c.why;
    EXPECT_EQ(v.done, 100u) << c.why;
    EXPECT_EQ(v.snapshot_frame, 0u) << c.why;
  }
  // Without a message: another match, or a viewer that is over.
  SetUp();
  // load_snapshot_wrong is still set from the last case, so a load attempted here would leave a
  // message; the empty why at the end also shows that none was.
  v.why.clear();
  Snapshot other = snapshot();
  other.id = 78;
  EXPECT_FALSE(take_snapshot(v, other));
  v.state = Viewer::over;
  EXPECT_FALSE(take_snapshot(v, snapshot()));
  EXPECT_EQ(v.why, "");
}

} // namespace
