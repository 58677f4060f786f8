#include "base/sparse_pages.h"
#include "net/packet.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace {

using vfnet::Bytes;

TEST(Packets, HeaderAndWriters) {
  Bytes b = vfnet::packet_header(8, 0x1122334455667788ull);
  EXPECT_EQ(b, (Bytes{'V', 'F', 'N', 'P', 8, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}));
  Bytes w;
  vfnet::put_u64(w, 0x0102030405060708ull); // low half first
  EXPECT_EQ(w, (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
  Bytes t;
  vfnet::put_text8(t, std::string(300, 'x'));
  EXPECT_EQ(t.size(), 256u);
  EXPECT_EQ(t[0], 255);
}

TEST(Packets, LongTexts) {
  struct Case {
    size_t length, written;
  } cases[] = {{0, 1}, {254, 255}, {255, 256}, {256, 259}, {300, 1 + 255 + 2 + 45}};
  for (const auto& c : cases) {
    std::string text(c.length, '\0');
    for (size_t i = 0; i < c.length; ++i)
      text[i] = char('a' + i % 26);
    Bytes b;
    vfnet::put_long_text(b, text);
    EXPECT_EQ(b.size(), c.written) << c.length;
    vfnet::Reader r(b.data(), b.size());
    EXPECT_EQ(r.read_long_text(), text) << c.length;
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.left(), 0u);
  }
  // The second part is cut to 65535 bytes.
  Bytes b;
  vfnet::put_long_text(b, std::string(255 + 70000, 'y'));
  EXPECT_EQ(b.size(), 1 + 255 + 2 + 65535u);
}

TEST(Packets, ReaderPoisonsItself) {
  Bytes b{20, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 1, 2, 3, 4};
  vfnet::Reader r(b.data(), 11); // length 20 with 10 left
  EXPECT_EQ(r.read_text8(), "");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.read_u8(), 0);
  EXPECT_EQ(r.read_u32(), 0u);
  EXPECT_EQ(r.read_u64(), 0u);
  EXPECT_EQ(r.read_text8(), "");

  Bytes seven{1, 2, 3, 4, 5, 6, 7};
  vfnet::Reader s(seven.data(), seven.size());
  EXPECT_EQ(s.read_u64(), 0u);
  EXPECT_FALSE(s.ok);

  // A 255-byte first part with one byte after it ends there and succeeds.
  Bytes t;
  vfnet::put_text8(t, std::string(255, 'z'));
  t.push_back(9);
  vfnet::Reader u(t.data(), t.size());
  EXPECT_EQ(u.read_long_text(), std::string(255, 'z'));
  EXPECT_TRUE(u.ok);
  // Exactly two bytes after a 255-byte first part are the second part's
  // length: an empty second part is read whole, one announcing two bytes
  // that are not there fails.
  Bytes two;
  vfnet::put_text8(two, std::string(255, 'z'));
  vfnet::put_u16(two, 0);
  vfnet::Reader x(two.data(), two.size());
  EXPECT_EQ(x.read_long_text(), std::string(255, 'z'));
  EXPECT_TRUE(x.ok);
  EXPECT_EQ(x.left(), 0u);
  two[255 + 1] = 2;
  vfnet::Reader y(two.data(), two.size());
  EXPECT_EQ(y.read_long_text(), "");
  EXPECT_FALSE(y.ok);
  // A second part announcing more than is there fails.
  Bytes v;
  vfnet::put_text8(v, std::string(255, 'z'));
  vfnet::put_u16(v, 10);
  v.push_back('q');
  vfnet::Reader w(v.data(), v.size());
  EXPECT_EQ(w.read_long_text(), "");
  EXPECT_FALSE(w.ok);
}

TEST(Packets, Cleaning) {
  struct Case {
    const char* what;
    std::string in, out;
    std::string (*fn)(const std::string&);
  } cases[] = {
      {"11 printable", "ABCDEFGHIJK", "ABCDEFGHIJ", vfnet::clean_name},
      {"controls only", "\x01\x02\x7f\t", "", vfnet::clean_name},
      {"mixed", std::string("A\nB\xff") + "C", "ABC", vfnet::clean_name},
      {"identity cut", std::string(1000, 'i'), std::string(900, 'i'), vfnet::clean_identity},
      {"version", "1.2 beta!", "1.2beta", vfnet::version_label},
      {"version marks", "v+1-2_3.4", "v+1-2_3.4", vfnet::version_label},
      {"blanks", "  ! !", "another version", vfnet::version_label},
      {"version 40", std::string(50, '7'), std::string(40, '7'), vfnet::version_label},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.fn(c.in), c.out) << c.what;
}

// The hash written out from its rules, one byte at a time: a block/tail
// boundary slip or a reordered lane step in the fast one shows against it.
uint64_t hash_by_rules(const unsigned char* p, size_t n) {
  uint64_t lanes[4] = {uint64_t(n) ^ 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                       0x27D4EB2F165667C5ull};
  size_t off = 0;
  for (; off + 32 <= n; off += 32)
    for (int i = 0; i < 4; ++i) {
      uint64_t w = 0;
      for (int k = 7; k >= 0; --k)
        w = w << 8 | p[off + size_t(8 * i + k)];
      uint64_t x = (lanes[i] ^ w) * 0xFF51AFD7ED558CCDull;
      lanes[i] = x ^ (x >> 29);
    }
  uint64_t acc = lanes[0] ^ (lanes[1] * 3) ^ (lanes[2] * 5) ^ (lanes[3] * 7);
  for (; off < n; ++off)
    acc = (acc ^ p[off]) * 0x100000001B3ull;
  acc ^= acc >> 33;
  acc *= 0xC4CEB9FE1A85EC53ull;
  return acc ^ (acc >> 33);
}

TEST(Packets, StateHashVectors) {
  std::vector<unsigned char> b(40);
  std::iota(b.begin(), b.end(), 0);
  EXPECT_EQ(vfnet::state_hash(nullptr, 0), 0xDA812A146F668251ull);
  EXPECT_EQ(vfnet::state_hash("abc", 3), 0x96139C2953406AD8ull);
  EXPECT_EQ(vfnet::state_hash(b.data(), 40), 0xBA33DE99B4CEC1F1ull);
  // 31 bytes: no block, 31 tail steps; 32 bytes: one block, no tail.
  EXPECT_EQ(vfnet::state_hash(b.data(), 31), hash_by_rules(b.data(), 31));
  EXPECT_EQ(vfnet::state_hash(b.data(), 32), hash_by_rules(b.data(), 32));
  EXPECT_NE(vfnet::state_hash(b.data(), 31), vfnet::state_hash(b.data(), 32));
}

TEST(Packets, StateHashMatchesItsRulesOverManyBlocks) {
  std::vector<unsigned char> data(70000);
  uint64_t x = 0x243F6A8885A308D3ull;
  for (auto& byte : data) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<unsigned char>(x >> 56);
  }
  for (size_t n : {33, 63, 64, 65, 95, 96, 97, 1000, 4096, 4127, 69999, 70000})
    for (size_t at : {0, 3}) {
      const size_t len = n - at;
      EXPECT_EQ(vfnet::state_hash(data.data() + at, len), hash_by_rules(data.data() + at, len)) << n << " at " << at;
    }
}

// A hash taken in pieces, as a watcher spreads a state's check over frames:
// any cut gives the whole hash, also cuts inside a block and past the end.
TEST(Packets, StateHashInPiecesIsTheWholeHash) {
  std::vector<unsigned char> data(5000);
  uint64_t x = 0x13198A2E03707344ull;
  for (auto& byte : data) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<unsigned char>(x >> 56);
  }
  struct Case {
    size_t length;
    std::vector<size_t> cuts;  // the upto of each call before the last
  };
  const Case cases[] = {
      {0, {}},           {0, {0, 0}},         {31, {5, 30}},      {32, {}},
      {32, {0, 31}},     {33, {32}},          {64, {1, 33, 63}},  {65, {64}},
      {1000, {100, 100, 999}}, {4999, {7, 32, 1250, 2500, 3749}}, {5000, {1, 2, 3, 4096}},
      {5000, {1000, 2000, 3000, 4000}},
  };
  for (const Case& k : cases) {
    vfnet::StateHashRun run;
    uint64_t out = 0;
    for (size_t cut : k.cuts)
      EXPECT_FALSE(vfnet::state_hash_continue(run, data.data(), k.length, cut, out) && cut < k.length)
          << k.length << " cut " << cut;
    EXPECT_TRUE(vfnet::state_hash_continue(run, data.data(), k.length, k.length + 9, out)) << k.length;
    EXPECT_EQ(out, vfnet::state_hash(data.data(), k.length)) << k.length;
    EXPECT_EQ(out, hash_by_rules(data.data(), k.length)) << k.length;
  }
}

// Pages handed back to the system (a snapshot's zero runs) count as zeros
// without being read: the value is the whole hash, in one call or in
// pieces, at any offset, and the pages are still not resident afterwards.
TEST(Packets, StateHashOverHandedBackPagesIsTheWholeHashUnread) {
  const size_t page = size_t(sysconf(_SC_PAGESIZE)), pages = 300;
  auto* region = static_cast<unsigned char*>(
      mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(region, MAP_FAILED);
  std::vector<unsigned char> copy(pages * page);  // what the region reads as
  uint64_t x = 0x243F6A8885A308D3ull;
  for (auto& byte : copy) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    byte = static_cast<unsigned char>(x >> 56);
  }
  std::memcpy(region, copy.data(), copy.size());
  const struct {
    size_t from, to;
  } released[] = {{10, 40}, {41, 42}, {100, 299}};
  for (const auto& r : released) {
    ASSERT_EQ(madvise(region + r.from * page, (r.to - r.from) * page, MADV_DONTNEED), 0);
    std::memset(copy.data() + r.from * page, 0, (r.to - r.from) * page);
  }
  std::vector<uint8_t> flags(pages);
  if (!base::unbacked_pages(region, pages, flags.data()))
    GTEST_SKIP() << "the system does not say which pages are backed";
  for (size_t i = 0; i < pages; ++i) {
    bool gone = false;
    for (const auto& r : released)
      gone = gone || (i >= r.from && i < r.to);
    ASSERT_EQ(flags[i], gone ? 1 : 0) << "page " << i;
  }
  auto resident = [&] {
    std::vector<unsigned char> in(pages);
    EXPECT_EQ(mincore(region, pages * page, in.data()), 0);
    size_t n = 0;
    for (unsigned char c : in)
      n += c & 1;
    return n;
  };
  const size_t resident_before = resident();
  struct Case {
    size_t from, length;
    std::vector<size_t> cuts;
  };
  const Case cases[] = {
      {0, pages * page, {}},
      {3, pages * page - 3, {7, 41 * page + 5, 200 * page}},
      {10 * page - 5, 31 * page + 17, {page, 30 * page + 1}},
      {page - 13, 250 * page, {99 * page + 12, 99 * page + 13, 120 * page}},
      {11 * page, 20 * page, {}},
  };
  for (const Case& k : cases) {
    vfnet::StateHashRun run;
    uint64_t out = 0;
    for (size_t cut : k.cuts)
      EXPECT_FALSE(vfnet::state_hash_continue_sparse(run, region + k.from, k.length, cut, out)) << k.from;
    EXPECT_TRUE(vfnet::state_hash_continue_sparse(run, region + k.from, k.length, k.length, out)) << k.from;
    EXPECT_EQ(out, vfnet::state_hash(copy.data() + k.from, k.length)) << k.from;
  }
  // Only a block across a run's first page or a tail is read: at most a
  // page or two a case, of the 230 handed back.
  EXPECT_LE(resident(), resident_before + 2 * std::size(cases));
  munmap(region, pages * page);
}

} // namespace
