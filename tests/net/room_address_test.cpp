// Address texts, candidate checks, the masked LAN candidate and taking the
// peer's candidates. No socket: nothing leaves the machine.
#include "net/room_link.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

// Checks the room link's address helpers against fixed tables, then candidate handling on a
// RoomLink with no socket. The first tests call free functions that print, parse, classify and
// mask address texts. The later ones use the Unopened fixture: a test sets fields of the link's
// state, calls take_candidates and reads the resulting list from that same state. Each call builds
// the list anew, so a test can repeat the same entries after changing one field. The last test
// swaps a global probe function and has to put it back.
TEST(RoomAddress, TextOfSocketAddresses) {
  sockaddr_storage a{};
  auto& v4 = reinterpret_cast<sockaddr_in&>(a);
  v4.sin_family = AF_INET;
  v4.sin_port = htons(7000);
  inet_pton(AF_INET, "10.0.0.5", &v4.sin_addr);
  EXPECT_EQ(vfnet::address_text(a), "10.0.0.5:7000");
  // v4 and v6 are views of the same storage, so it is zeroed before it is filled as the other
  // family.
  a = {};
  auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
  v6.sin6_family = AF_INET6;
  v6.sin6_port = htons(80);
  inet_pton(AF_INET6, "::ffff:1.2.3.4", &v6.sin6_addr);
  EXPECT_EQ(vfnet::address_text(a), "1.2.3.4:80");
  // Only the address bytes change; family and port 80 stay from above. An IPv4-mapped address
  // prints as plain IPv4, a real IPv6 one in brackets.
  inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
  EXPECT_EQ(vfnet::address_text(a), "[2001:db8::1]:80");
}

TEST(RoomAddress, HostPart) {
  struct Case {
    // The split is at the last colon, so "a:b:c" gives "a:b". A bracketed text gives what is
    // inside, even without the closing bracket, and nothing checks that the host is a valid
    // address.
    const char *text, *host;
  } cases[] = {{"1.2.3.4:80", "1.2.3.4"}, {"[::1]:7000", "::1"}, {"[::1", "::1"},
               {"nocolon", "nocolon"},    {"a:b:c", "a:b"},      {"", ""}};
  for (auto& c : cases)
    EXPECT_EQ(vfnet::host_part(c.text), c.host) << c.text;
}

TEST(RoomAddress, ParseAndNormalise) {
  struct Case {
    const char* text;
    bool dual, ok;
    // 16 is the size of sockaddr_in and 28 that of sockaddr_in6: with dual stack an IPv4 text also
    // comes out in the IPv6 form.
    socklen_t length;
    const char* normal; // with dual stack
  } cases[] = {
      {"1.2.3.4:80", false, true, 16, "1.2.3.4:80"},
      {"1.2.3.4:80", true, true, 28, "1.2.3.4:80"},
      {"[::1]:7000", true, true, 28, "[::1]:7000"},
      {"[::1]:7000", false, false, 0, "[::1]:7000"},
      {"[::ffff:1.2.3.4]:80", true, true, 28, "1.2.3.4:80"},
      {"[2001:DB8::1]:9", true, true, 28, "[2001:db8::1]:9"},
      {"1.2.3.4:0", true, false, 0, ""},
      {"1.2.3.4:65536", true, false, 0, ""},
      {"1.2.3.4", true, false, 0, ""},
      {"host.example:80", true, false, 0, ""},
      {"1.2.3:80", true, false, 0, ""},
      {"[::1]x:80", true, false, 0, ""},
      {"::1:80", true, false, 0, ""},
      {"", true, false, 0, ""},
  };
  for (auto& c : cases) {
    sockaddr_storage a;
    socklen_t n = 0;
    EXPECT_EQ(vfnet::parse_address(c.text, c.dual, a, n), c.ok) << c.text << " " << c.dual;
    if (c.ok) {
      EXPECT_EQ(n, c.length) << c.text;
    }
    // Normalising takes no dual flag: "[::1]:7000" fails to parse without dual stack but still has
    // its normal form. A text that is no valid address and port gives an empty string.
    EXPECT_EQ(vfnet::normalise_address(c.text), c.normal) << c.text;
  }
}

TEST(RoomAddress, UsableCandidates) {
  struct Case {
    const char* text;
    bool plain, loopback;
  } cases[] = {
      {"127.0.0.1:7000", false, true}, {"[::1]:7000", false, true},
      {"0.1.2.3:80", false, false},    {"224.0.0.1:80", false, false},
      {"[ff02::1]:80", false, false},  {"[FF02::1]:80", false, false},
      {"[::]:80", false, false},       {"[::ffff:1.2.3.4]:80", false, false},
      {"1.2.3.4:0", false, false},     {"1.2.3.4:65536", false, false},
      {"1.2.3.256:80", false, false},  {"1.2.3.4:80", true, true},
      {"10.0.0.5:7000", true, true},   {"[2001:db8::1]:80", true, true},
      {":80", false, false},           {"1.2.3.4", false, false},
      {"223.1.1.1:1", true, true},
  };
  for (auto& c : cases) {
    EXPECT_EQ(vfnet::usable_candidate(c.text, false), c.plain) << c.text;
    EXPECT_EQ(vfnet::usable_candidate(c.text, true), c.loopback) << c.text;
  }
}

TEST(RoomAddress, PrivateAddresses) {
  struct Case {
    // 172.15 and 172.32 lie just outside the private range 172.16 to 172.31. Link-local addresses
    // (169.254 and fe80) count as private, loopback does not.
    const char* text;
    bool is;
  } cases[] = {
      {"10.1.2.3:1", true},     {"172.16.0.1:1", true},   {"172.31.9.9:1", true},
      {"172.32.0.1:1", false},  {"172.15.0.1:1", false},  {"192.168.1.20:50000", true},
      {"192.169.0.1:1", false}, {"169.254.3.4:1", true},  {"8.8.8.8:53", false},
      {"[fc00::1]:1", true},    {"[FD12::1]:1", true},    {"[fe80::1]:1", true},
      {"[ff02::1]:1", false},   {"[2001:db8::1]:1", false}, {"127.0.0.1:1", false},
  };
  for (auto& c : cases)
    EXPECT_EQ(vfnet::is_private_address(c.text), c.is) << c.text;
}

TEST(RoomAddress, MaskedLanCandidate) {
  // The check of 192.168.1.20:50000 and the value it goes into.
  EXPECT_EQ(vfnet::lan_check(0xC0A80114, 50000), 0x038A);
  std::string masked = vfnet::mask_lan_candidate("192.168.1.20:50000", "203.0.113.7:61000");
  ASSERT_EQ(masked.rfind("[2001:db8:5646:", 0), 0u) << masked;
  EXPECT_EQ(masked.substr(masked.size() - 5), ":1]:7");
  // The 64 bits are the address (C0A80114), the port (50000 is C350) and the check (038A),
  // combined by XOR with a key from the public address. The same XOR takes the key off again.
  uint64_t value = 0xC0A80114C350038AULL ^ vfnet::lan_key("203.0.113.7:61000");
  char want[80];
  // The value fills four groups, highest 16 bits first, and %x writes them without leading zeros.
  std::snprintf(want, sizeof want, "[2001:db8:5646:%x:%x:%x:%x:1]:7", unsigned(value >> 48),
                unsigned((value >> 32) & 0xFFFF), unsigned((value >> 16) & 0xFFFF),
                unsigned(value & 0xFFFF));
  EXPECT_EQ(masked, want);
  // The key depends on the host only.
  EXPECT_EQ(vfnet::lan_key("203.0.113.7:61000"), vfnet::lan_key("203.0.113.7:40000"));
  EXPECT_EQ(vfnet::unmask_lan_candidate(masked, "203.0.113.7:40000"), "192.168.1.20:50000");
  // Another public host gives another key, so the decoded check no longer fits and the entry is
  // refused.
  EXPECT_EQ(vfnet::unmask_lan_candidate(masked, "198.51.100.1:40000"), "");
  EXPECT_EQ(vfnet::unmask_lan_candidate(masked, ""), "");
  // Only LAN addresses are masked.
  EXPECT_EQ(vfnet::mask_lan_candidate("8.8.8.8:53", "203.0.113.7:1"), "");
  // is_private_address accepts 169.254, but masking does not.
  EXPECT_EQ(vfnet::mask_lan_candidate("169.254.1.1:53", "203.0.113.7:1"), "");
  EXPECT_EQ(vfnet::mask_lan_candidate("192.168.1.20:50000", ""), "");
}

TEST(RoomAddress, MaskedEntriesThatFail) {
  std::string pub = "203.0.113.7:1";
  std::string good = vfnet::mask_lan_candidate("10.9.8.7:1234", pub);
  // Shows that the key and a well-formed entry work, so the failures below come from the entries
  // themselves.
  ASSERT_EQ(vfnet::unmask_lan_candidate(good, pub), "10.9.8.7:1234");
  // A group of five digits above ffff.
  EXPECT_EQ(vfnet::unmask_lan_candidate("[2001:db8:5646:10000:0:0:0:1]:7", pub), "");
  // One group short, and on the next line the right shape with port 8 in place of 7.
  EXPECT_EQ(vfnet::unmask_lan_candidate("[2001:db8:5646:1:2:3:1]:7", pub), "");
  EXPECT_EQ(vfnet::unmask_lan_candidate("[2001:db8:5646:1:2:3:4:1]:8", pub), "");
  // A 169.254 address that decodes with a matching check is still refused.
  uint32_t ip = 0xA9FE0102; // 169.254.1.2
  uint64_t value = uint64_t(ip) << 32 | uint64_t(80) << 16 | vfnet::lan_check(ip, 80);
  // With the right key and check in place, only the address range is left as a reason to refuse.
  value ^= vfnet::lan_key(pub);
  char text[80];
  std::snprintf(text, sizeof text, "[2001:db8:5646:%x:%x:%x:%x:1]:7", unsigned(value >> 48),
                unsigned((value >> 32) & 0xFFFF), unsigned((value >> 16) & 0xFFFF),
                unsigned(value & 0xFFFF));
  EXPECT_EQ(vfnet::unmask_lan_candidate(text, pub), "");
}

// A link with no socket: take_candidates only sorts and counts.
struct Unopened : ::testing::Test {
  vfnet::RoomLink link;
  // Bound to the link's state, so link has to be declared first: members are initialised in order
  // of declaration.
  vfnet::RoomLink::State& s = *link.state;
};

TEST_F(Unopened, TenEntriesAndARelay) {
  std::vector<std::string> entries;
  for (int i = 1; i <= 10; ++i)
    entries.push_back("1.2.3." + std::to_string(i) + ":7000");
  link.take_candidates(entries, "5.6.7.8:9000", false);
  // The first eight plain entries are kept and the relay is added after them, outside that limit.
  ASSERT_EQ(s.candidates.size(), 9u);
  EXPECT_EQ(s.candidates[7], "1.2.3.8:7000");
  EXPECT_EQ(s.candidates[8], "5.6.7.8:9000");
  EXPECT_EQ(s.peer_relay, "5.6.7.8:9000");
  EXPECT_TRUE(s.have_candidates);
}

TEST_F(Unopened, RelayEqualToAPlainEntry) {
  link.take_candidates({"1.2.3.4:80", "5.6.7.8:90"}, "5.6.7.8:90", false);
  EXPECT_EQ(s.candidates.size(), 2u);
  // An address already in the list as a plain entry is not added again and does not count as the
  // relay.
  EXPECT_EQ(s.peer_relay, "");
}

TEST_F(Unopened, EntriesDroppedAndKept) {
  std::vector<std::string> entries = {"127.0.0.1:7000", "[::1]:7000", "0.1.2.3:80", "224.0.0.1:80",
                                      "[ff02::1]:80", "host.example:80", "1.2.3.4:0",
                                      "1.2.3.4:65536", "[::ffff:1.2.3.4]:80", "10.0.0.5:7000",
                                      "1.2.3.4:80"};
  link.take_candidates(entries, "", false);
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"1.2.3.4:80", "10.0.0.5:7000"}));
  s.allow_loopback = true;
  link.take_candidates(entries, "", false);
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"127.0.0.1:7000", "[::1]:7000", "1.2.3.4:80",
                                                    "10.0.0.5:7000"}));
  // Without dual stack the IPv6 entry [::1]:7000 drops out, while the IPv4 ones stay.
  s.dual_stack = false;
  link.take_candidates(entries, "", false);
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"127.0.0.1:7000", "1.2.3.4:80", "10.0.0.5:7000"}));
}

TEST_F(Unopened, MaskedEntriesComeFirstAndNeedAPublicAddress) {
  std::string masked = vfnet::mask_lan_candidate("192.168.1.20:50000", "203.0.113.7:61000");
  std::vector<std::string> entries = {"203.0.113.7:61000", masked, "169.254.1.1:5"};
  link.take_candidates(entries, "", false);
  // With no public address there is no key, so the masked entry is dropped rather than kept as an
  // IPv6 candidate.
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"203.0.113.7:61000", "169.254.1.1:5"}));
  // The port differs from the one used for masking, which does not matter because the key uses the
  // host only. The decoded entry then moves ahead of the one listed before it.
  s.public_address = "203.0.113.7:40000";
  link.take_candidates(entries, "", false);
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"192.168.1.20:50000", "203.0.113.7:61000",
                                                    "169.254.1.1:5"}));
  s.public_address = "198.51.100.1:40000";
  link.take_candidates(entries, "", false);
  EXPECT_EQ(s.candidates, (std::vector<std::string>{"203.0.113.7:61000", "169.254.1.1:5"}));
}

TEST_F(Unopened, HeadStartOnlyWithADirectCandidate) {
  link.take_candidates({"5.6.7.8:90"}, "1.1.1.1:3", true);
  EXPECT_GT(s.accept_after_ms, 0);
  link.take_candidates({}, "1.1.1.1:3", true);
  // With only the relay left, the value set by the call before is cleared, not kept.
  EXPECT_EQ(s.accept_after_ms, 0);
  s.relay_only = true;
  link.take_candidates({"5.6.7.8:90"}, "1.1.1.1:3", true);
  EXPECT_EQ(s.accept_after_ms, 0);
  s.relay_only = false;
  link.take_candidates({"5.6.7.8:90"}, "1.1.1.1:3", false);
  EXPECT_EQ(s.accept_after_ms, 0);
}

TEST_F(Unopened, SendsWithoutASocketAreCountedAsFailed) {
  link.take_candidates({"5.6.7.8:90"}, "", false);
  const char packet[] = "VFNP....";
  link.send(packet, 8);
  // An attempt counts as sent even when it fails. Indexing creates a missing counter with zeros,
  // so a wrong key would fail the comparison.
  EXPECT_EQ(s.counters["d 5.6.7.8:90"].sent, 1u);
  EXPECT_EQ(s.counters["d 5.6.7.8:90"].send_failed, 1u);
  std::vector<unsigned char> got;
  EXPECT_FALSE(link.receive(got)); // closed: false, no step
}

TEST_F(Unopened, LocalCandidatesUseTheProbe) {
  // The probe is a global, so it is restored at the end for the tests that run afterwards. EXPECT
  // checks do not leave the test early, so that line is reached even after a mismatch.
  auto saved = vfnet::local_ipv4_probe;
  vfnet::local_ipv4_probe = [] { return std::string("192.168.1.20"); };
  s.public_address = "203.0.113.7:61000";
  // The LAN address comes first, with port 0 because no socket is open.
  EXPECT_EQ(link.local_candidates(),
            (std::vector<std::string>{"192.168.1.20:0", "203.0.113.7:61000"}));
  EXPECT_EQ(link.masked_lan_candidate(), ""); // port 0 cannot be masked
  s.relay_only = true;
  EXPECT_TRUE(link.local_candidates().empty());
  // A probe that finds nothing leaves the LAN entry out instead of giving ":0".
  vfnet::local_ipv4_probe = [] { return std::string(); };
  s.relay_only = false;
  EXPECT_EQ(link.local_candidates(), (std::vector<std::string>{"203.0.113.7:61000"}));
  vfnet::local_ipv4_probe = saved;
}

} // namespace
