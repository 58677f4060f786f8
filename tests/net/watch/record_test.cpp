/*
 * Checks the records passed between host, lobby and watcher by writing them, reading them back and
 * handing the readers altered bytes. A start record carries an id, a JSON text about the match and
 * the boot data; write_start builds it around start_text, and read_start parses and cleans it.
 * Frames come in two shapes: write_frames makes the host's, compared here byte by byte, while
 * read_frames takes the lobby's and must refuse the host's. Records that the writers wouldn't
 * produce come from the raw_start and lobby_frames helpers. The readers' limits are tried at their
 * last accepted value and one past it.
 */
#include "net/watch/record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/net_watch_records.h"

namespace {

using vfnet::Bytes;
using namespace vfnet::watch;

// The quotes in p2 make the writer escape, and the empty c2 shows that an empty member is still
// written. Snap stays unset, so a test can add it and see what changes.
MatchInfo sample_info() {
  MatchInfo m;
  m.game = "vf4evob";
  m.terms = "vf4-online-27";
  m.content = "0123456789abcdef";
  m.build = "vf4-online-27+x";
  m.p1 = "Akira";
  m.p2 = "Pai \"P\"";
  m.c1 = "JP";
  m.c2 = "";
  return m;
}

TEST(WatchRecords, StartWrittenAndReadBack) {
  StartInfo s;
  s.id = 0x1122334455667788ull;
  s.info = sample_info();
  // The 0 and 255 show that boot data is carried as raw bytes with a length, not as text that a
  // zero would end.
  s.boot = Bytes{1, 2, 3, 0, 255};
  const Bytes b = write_start(s);
  // The header takes 14 bytes: four letters, the record type, the version and the id with its
  // lowest byte first.
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 14),
            (Bytes{'V', 'F', 'W', '1', 1, 1, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
  // Without the snap flag the text ends with the "c2" member.
  EXPECT_EQ(start_text(s.info), "{\"game\":\"vf4evob\",\"terms\":\"vf4-online-27\",\"content\":\"0123456789abcdef\","
                                "\"build\":\"vf4-online-27+x\",\"p1\":\"Akira\",\"p2\":\"Pai \\\"P\\\"\","
                                "\"c1\":\"JP\",\"c2\":\"\"}");
  s.info.snap = true;
  // The last 17 characters are compared, so snap has to come after c2 and close the object.
  EXPECT_EQ(start_text(s.info).substr(start_text(s.info).size() - 17), "\"c2\":\"\",\"snap\":1}");
  StartInfo r;
  ASSERT_TRUE(read_start(write_start(s), r));
  EXPECT_EQ(r.id, s.id);
  EXPECT_EQ(r.boot, s.boot);
  EXPECT_EQ(r.info.game, "vf4evob");
  EXPECT_EQ(r.info.p2, "Pai \"P\"");
  EXPECT_EQ(r.info.c1, "JP");
  EXPECT_TRUE(r.info.snap);
  // A text past 4096 bytes is cut to them as written.
  s.info.build = std::string(5000, 'b');
  EXPECT_EQ(start_text(s.info).size(), 4096u);
}

// Control bytes, quotes, backslashes, DEL and bytes above 0x7F as the start
// text writes them, and what a watcher keeps of them.
TEST(WatchRecords, StartTextBytesAsWrittenAndKept) {
  StartInfo s;
  s.id = 5;
  s.info.game = "vf4";
  // The length is given so that the string takes exactly these ten bytes, whatever their values.
  s.info.p1 = std::string("A\tB\x01\x1f\x7f\x80\xff\"\\", 10);
  // Built from a count and a character, because a literal starting with a zero byte would convert
  // to an empty string.
  s.info.p2 = std::string(1, '\0') + "Z";
  // The writer escapes the quote, the backslash and what lies below 0x20; 0x7F and above go out as
  // they are. Dropping bytes is left to the reader.
  EXPECT_EQ(start_text(s.info), std::string("{\"game\":\"vf4\",\"terms\":\"\",\"content\":\"\",\"build\":\"\","
                                            "\"p1\":\"A\\u0009B\\u0001\\u001f\x7f\x80\xff\\\"\\\\\","
                                            "\"p2\":\"\\u0000Z\",\"c1\":\"\",\"c2\":\"\"}"));
  s.info.p2 = "Z";
  StartInfo r;
  ASSERT_TRUE(read_start(write_start(s), r));
  EXPECT_EQ(r.info.p1, "AB\"\\");
  EXPECT_EQ(r.info.p2, "Z");
}

TEST(WatchRecords, StartRecordsRefused) {
  const std::string good = "{\"game\":\"vf4\"}";
  // A usable game is required, and so are a nonzero id and version 1. Members the reader doesn't
  // know are skipped, but they must still be well formed, and text after the closing brace is
  // ignored. Boot data may hold up to 4 MiB, 4194304 bytes.
  struct Case {
    const char* what;
    Bytes record;
    bool taken;
  } cases[] = {
      {"plain", qvtest::raw_start(7, good, {9}), true},
      {"empty game", qvtest::raw_start(7, "{\"game\":\"\"}", {}), false},
      {"game not a string", qvtest::raw_start(7, "{\"game\":5}", {}), false},
      {"id 0", qvtest::raw_start(0, good, {}), false},
      {"version 2", qvtest::raw_start(7, good, {}, 2), false},
      {"not JSON", qvtest::raw_start(7, "{\"game\":\"vf4\"", {}), false},
      {"an array", qvtest::raw_start(7, "[\"game\",\"vf4\"]", {}), false},
      {"bad nested", qvtest::raw_start(7, "{\"game\":\"vf4\",\"x\":[1,}", {}), false},
      {"nested taken", qvtest::raw_start(7, "{\"x\":{\"a\":[1,2.5e3,null,true]},\"game\":\"vf4\"} tail", {}), true},
      {"boot 4194304", qvtest::raw_start(7, good, Bytes(4194304, 1)), true},
      {"boot 4194305", qvtest::raw_start(7, good, Bytes(4194305, 1)), false},
  };
  for (const auto& c : cases) {
    StartInfo s;
    EXPECT_EQ(read_start(c.record, s), c.taken) << c.what;
  }
  // A frames record (type 2) is not a start record.
  Bytes frames = write_frames(7, 0, nullptr, 0, nullptr, 0, {}, 0);
  StartInfo s;
  EXPECT_FALSE(read_start(frames, s));
  // Every cut of a good record is refused, the header's included; bytes
  // after the boot data are ignored.
  Bytes whole = qvtest::raw_start(7, good, {1, 2, 3});
  // The length is passed apart from the pointer, so the reader has to respect n although the bytes
  // behind it exist. Each n stops before the last boot byte, which leaves every prefix incomplete.
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(read_start(whole.data(), n, s)) << n;
  whole.push_back(0xEE);
  EXPECT_TRUE(read_start(whole, s));
  EXPECT_EQ(s.boot, (Bytes{1, 2, 3}));
}

TEST(WatchRecords, StartTextsCleaned) {
  struct Case {
    const char* text;
    // A pointer to member lets each row name the one field it checks, so a single loop serves them
    // all.
    std::string MatchInfo::*field;
    std::string kept;
  } cases[] = {
      {"{\"game\":\"g\",\"p1\":\"ABCDEFGHIJKLMN\"}", &MatchInfo::p1, "ABCDEFGHIJ"},
      {"{\"game\":\"g\",\"c1\":\"USA\"}", &MatchInfo::c1, "US"},
      // Control characters and bytes of 0x7F and above are dropped; the
      // limit counts only the kept ones.
      {"{\"game\":\"g\",\"p2\":\"\\u0001A\\tB\x7f\xc3\xa9" "CDEFGHIJKL\"}", &MatchInfo::p2, "ABCDEFGHIJ"},
      {"{\"game\":\"g\",\"c2\":\"\\u00e9U\\u001fK\"}", &MatchInfo::c2, "?U"},
      {"{\"game\":\"0123456789abcdefXYZ\"}", &MatchInfo::game, "0123456789abcdef"},
      {"{\"game\":\"g\",\"terms\":7}", &MatchInfo::terms, ""},
      {"{\"game\":\"g\",\"build\":[\"x\"]}", &MatchInfo::build, ""},
      {"{\"game\":\"g\",\"content\":\"a\\\\b\\/c\"}", &MatchInfo::content, "a\\b/c"},
  };
  // Faulty members don't refuse the record: a number or an array where text belongs gives an empty
  // field. Limits seen here are 10 characters for a name, 2 for c1 and c2 and 16 for game. An
  // escaped é becomes a question mark and uses up a place, so "éU", a control character and "K"
  // end as "?U", while the raw bytes of é vanish without using any.
  for (const auto& c : cases) {
    StartInfo s;
    ASSERT_TRUE(read_start(qvtest::raw_start(3, c.text, {}), s)) << c.text;
    EXPECT_EQ(s.info.*c.field, c.kept) << c.text;
  }
}

// The value is compared as a number, so 1.0 and 1e0 count as 1. Any other value leaves snap unset,
// and the record is still taken.
TEST(WatchRecords, OnlyTheNumberOneSetsSnap) {
  struct Case {
    const char* snap;
    bool set;
  } cases[] = {{"\"1\"", false}, {"true", false}, {"2", false}, {"0", false}, {"1", true}, {"1.0", true}, {"1e0", true}};
  for (const auto& c : cases) {
    StartInfo s;
    ASSERT_TRUE(read_start(qvtest::raw_start(3, std::string("{\"game\":\"g\",\"snap\":") + c.snap + "}", {}), s));
    EXPECT_EQ(s.info.snap, c.set) << c.snap;
  }
}

// Makes a batch whose lobby_frames equals the end of its frames, so raising first or count raises
// both. Words and hashes differ from entry to entry, which makes a shifted read visible.
FrameBatch batch(uint32_t first, uint32_t count, size_t hashes) {
  FrameBatch b;
  b.id = 42;
  b.state = 1;
  b.lobby_frames = first + count;
  b.watchers = 3;
  b.score = {1, 0, 2, 1};
  b.flags = 1;
  b.first = first;
  for (uint32_t i = 0; i < 2 * count; ++i)
    b.words.push_back(uint16_t(i * 7));
  for (size_t i = 0; i < hashes; ++i)
    b.hashes.push_back({uint32_t(first + i), 0xF00D000000000000ull + i});
  return b;
}

TEST(WatchRecords, LobbyFramesRead) {
  const FrameBatch in = batch(100, 5, 2);
  FrameBatch out;
  ASSERT_TRUE(read_frames(qvtest::lobby_frames(in), out));
  EXPECT_EQ(out.id, 42u);
  EXPECT_EQ(out.state, 1);
  EXPECT_EQ(out.lobby_frames, 105u);
  EXPECT_EQ(out.watchers, 3u);
  EXPECT_EQ(out.score, in.score);
  EXPECT_EQ(out.flags, 1);
  EXPECT_EQ(out.first, 100u);
  EXPECT_EQ(out.words, in.words);
  EXPECT_EQ(out.hashes, in.hashes);

  // A batch may hold 2048 frames and end at frame 500000 at most: 497952 + 2048 is just taken. One
  // frame further also lifts lobby_frames to 500001, so a separate row raises that field alone. A
  // batch without frames is valid.
  struct Case {
    const char* what;
    Bytes record;
    bool taken;
  } cases[] = {
      {"count 2048 up to 500000", qvtest::lobby_frames(batch(500000 - 2048, 2048, 0)), true},
      {"count 2048 one past 500000", qvtest::lobby_frames(batch(500000 - 2047, 2048, 0)), false},
      {"count 2049", qvtest::lobby_frames(batch(0, 2049, 0)), false},
      {"empty", qvtest::lobby_frames(batch(0, 0, 0)), true},
      {"lobby frames 500001",
       [] {
         FrameBatch b = batch(0, 1, 0);
         b.lobby_frames = 500001;
         return qvtest::lobby_frames(b);
       }(),
       false},
      {"last hash one byte short",
       [] {
         Bytes r = qvtest::lobby_frames(batch(0, 3, 2));
         r.pop_back();
         return r;
       }(),
       false},
      {"version 2",
       [] {
         Bytes r = qvtest::lobby_frames(batch(0, 3, 2));
         // Byte 5 of the header is the version; byte 4 before it is the type.
         r[5] = 2;
         return r;
       }(),
       false},
      {"a frames record", write_frames(42, 0, nullptr, 0, nullptr, 0, {}, 0), false},
      {"a start record", qvtest::raw_start(42, "{\"game\":\"g\"}", {}), false},
      {"words claimed past the end",
       [] {
         Bytes r = qvtest::lobby_frames(batch(0, 0, 0));
         // The count stands 22 bytes into the body, behind the 14 of the header. The reader must
         // compare it with the bytes left before it reads any words.
         r[14 + 22] = 16; // count 16, no words follow
         return r;
       }(),
       false},
  };
  for (const auto& c : cases) {
    FrameBatch b;
    EXPECT_EQ(read_frames(c.record, b), c.taken) << c.what;
  }
  // Every cut of a good record is refused.
  const Bytes whole = qvtest::lobby_frames(batch(7, 4, 3));
  // This record has words as well as hashes, so the cuts fall into the header, the fixed fields
  // and both lists.
  for (size_t n = 0; n < whole.size(); ++n)
    EXPECT_FALSE(read_frames(whole.data(), n, out)) << n;
}

TEST(WatchRecords, FramesRecordLayout) {
  const uint16_t words[] = {0x0102, 0x0304, 0x0506, 0x0708};
  const HashEntry hashes[] = {{9, 0x1122334455667788ull}};
  // The third and fourth arguments are the words and the number of frames, so four words go with a
  // count of 2.
  const Bytes b = write_frames(5, 8, words, 2, hashes, 1, {1, 2, 3, 4}, 1);
  Bytes want;
  put_header(want, frames_record, 5);
  // Numbers are written lowest byte first, so word 0x0102 becomes 2, 1. The order is first, count,
  // the words, a 16-bit hash count, each hash with its frame, four score bytes and the flags.
  want.insert(want.end(), {8, 0, 0, 0, 2, 0, 0, 0, 2, 1, 4, 3, 6, 5, 8, 7, 1, 0, 9, 0, 0, 0,
                           0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 1, 2, 3, 4, 1});
  EXPECT_EQ(b, want);
  // Null pointers are fine while their counts are 0. What remains is the header, 8 bytes for first
  // and count, 2 for the hash count and 5 for score and flags.
  EXPECT_EQ(write_frames(5, 0, nullptr, 0, nullptr, 0, {}, 0).size(), 14u + 8 + 2 + 5);
}

TEST(WatchRecords, NewIdsAndInfoMoves) {
  std::set<uint64_t> ids;
  for (int i = 0; i < 64; ++i)
    ids.insert(new_id());
  EXPECT_EQ(ids.size(), 64u);
  // Zero can't be an id, since read_start refuses it.
  EXPECT_EQ(ids.count(0), 0u);

  MatchInfo a = sample_info();
  a.snap = true;
  MatchInfo b;
  b = std::move(a);
  EXPECT_EQ(b.p1, "Akira");
  EXPECT_TRUE(b.snap);
  // The standard leaves a moved-from string unspecified, so empty texts in the source are a
  // promise of MatchInfo itself that its move has to keep.
  EXPECT_TRUE(a.game.empty() && a.terms.empty() && a.p1.empty() && a.c1.empty());
  MatchInfo c;
  c = b;
  EXPECT_EQ(c.p2, b.p2);
  EXPECT_EQ(b.p1, "Akira");
}

} // namespace
