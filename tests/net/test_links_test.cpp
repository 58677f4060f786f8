/*
 * Drives the two wrapper links, one that delays, loses and reorders datagrams and one that cuts
 * both directions for a time, and then checks their settings parsers and the local address list.
 * The wrappers sit on a MemoryLink and read the time from virtual_now_ms, which the tests set by
 * hand instead of sleeping. A datagram that is held back leaves during a later call on the wrapper
 * that finds it due, so a test moves the clock first, calls receive, and then looks at the inner
 * link.
 */
#include "net/link.h"
#include "tests/support/net_match.h"
#include "tests/support/net_memory_link.h"

#include <gtest/gtest.h>

namespace {

using qv::net::MemoryLink;
using qv::net::VirtualClock;
using qv::net::virtual_now_ms;

// Sends numbered one-byte datagrams through a link; the inner link records.
std::vector<int> sent_numbers(const MemoryLink& inner) {
  std::vector<int> out;
  // An empty datagram is recorded as -1, which can't be mistaken for number 0 and keeps d[0] from
  // being read where there is no byte.
  for (const auto& d : inner.sent)
    out.push_back(d.empty() ? -1 : d[0]);
  return out;
}

// No receive call is made here: with nothing to wait for, send alone must hand each datagram to
// the inner link.
TEST(LagLink, AllZerosPassesThroughInOrder) {
  VirtualClock clock(1000);
  MemoryLink inner;
  vfnet::LagLink lag(&inner, 0, 0, 0, 0, 0, 0);
  for (unsigned char i = 0; i < 20; ++i)
    lag.send(&i, 1);
  std::vector<int> want(20);
  for (int i = 0; i < 20; ++i)
    want[size_t(i)] = i;
  EXPECT_EQ(sent_numbers(inner), want);
}

// The due time is inclusive. A datagram sent at 0 with a 50 ms delay is still held at 49.9 and
// leaves at 50.
TEST(LagLink, DelayHoldsUntilSendOrReceive) {
  VirtualClock clock(0);
  MemoryLink inner;
  vfnet::LagLink lag(&inner, 50, 0, 0, 0, 0, 0);
  unsigned char b = 1;
  lag.send(&b, 1);
  EXPECT_TRUE(inner.sent.empty());
  virtual_now_ms = 49.9;
  std::vector<unsigned char> got;
  // The result is ignored, as nothing comes in. The call is made because receive also pushes out
  // sends that have come due.
  lag.receive(got);
  EXPECT_TRUE(inner.sent.empty());
  virtual_now_ms = 50;
  lag.receive(got);
  EXPECT_EQ(inner.sent.size(), 1u);
}

TEST(LagLink, LossAllOrNoneAndTheSameDropsOnTwoLinks) {
  VirtualClock clock(0);
  struct Case {
    // A fraction from 0 to 1, not a percentage.
    double loss;
    size_t passed;
  } cases[] = {{1.0, 0}, {0.0, 200}};
  for (const auto& c : cases) {
    MemoryLink inner;
    vfnet::LagLink lag(&inner, 0, 0, c.loss, 0, 0, 0);
    for (int i = 0; i < 200; ++i) {
      unsigned char b = uint8_t(i);
      lag.send(&b, 1);
    }
    EXPECT_EQ(inner.sent.size(), c.passed) << c.loss;
  }
  MemoryLink a, b;
  // Equal settings must give equal drops. The sends alternate between the two links, so a random
  // sequence shared by both would be split between them and the lists would differ.
  vfnet::LagLink la(&a, 0, 0, 0.3, 0, 0, 0), lb(&b, 0, 0, 0.3, 0, 0, 0);
  for (int i = 0; i < 200; ++i) {
    unsigned char x = uint8_t(i);
    la.send(&x, 1);
    lb.send(&x, 1);
  }
  EXPECT_EQ(sent_numbers(a), sent_numbers(b));
  // A loss of 0.3 leaves about 140 of 200. The wide bounds show that some are lost and some pass
  // without pinning the exact sequence.
  EXPECT_GT(a.sent.size(), 100u);
  EXPECT_LT(a.sent.size(), 180u);
}

// The stall takes the last part of a period: with 10 s and 2 s that is 8000 up to 10000 ms, then
// 18000 up to 20000. The start belongs to the stall, the end doesn't.
TEST(LagLink, StallWindowsAtTheEndOfEachPeriod) {
  VirtualClock clock(0);
  MemoryLink inner;
  // Period 10 s, stall 2 s with 500 ms delay; no base delay.
  vfnet::LagLink lag(&inner, 0, 0, 0, 10, 500, 2);
  struct Case {
    double at_ms;
    bool stalled;
  } cases[] = {{100, false}, {7999, false}, {8000, true},  {9999, true},
               {10000, false}, {17990, false}, {18000, true}, {19500, true}, {20001, false}};
  for (const auto& c : cases) {
    virtual_now_ms = c.at_ms;
    size_t before = inner.sent.size();
    unsigned char b = 0;
    lag.send(&b, 1);
    bool passed = inner.sent.size() > before;
    EXPECT_EQ(passed, !c.stalled) << c.at_ms;
    // The 600 ms exceed the 500 ms stall delay, so the queue is empty before the next case.
    // Otherwise the packet held at 8000, due at 8500, would leave with the send at 9999 and make
    // that stalled case look passed.
    virtual_now_ms = c.at_ms + 600; // let any stalled packet out
    std::vector<unsigned char> got;
    lag.receive(got);
  }
  MemoryLink inner2;
  virtual_now_ms = 0;
  // A stall as long as its period leaves no gap, so even 100 ms after the start the packet is
  // held.
  vfnet::LagLink always(&inner2, 0, 0, 0, 2, 300, 2); // length at the period
  virtual_now_ms = 100;
  unsigned char b = 0;
  always.send(&b, 1);
  EXPECT_TRUE(inner2.sent.empty());
}

TEST(LagLink, JitterLetsALaterPacketLeaveFirst) {
  VirtualClock clock(0);
  MemoryLink inner;
  vfnet::LagLink lag(&inner, 10, 100, 0, 0, 0, 0);
  for (unsigned char i = 0; i < 30; ++i)
    lag.send(&i, 1);
  std::vector<unsigned char> got;
  // Thirty datagrams enter at time 0, and 200 ms lies beyond delay and jitter together (10 + 100).
  // Stepping by one millisecond lets the due times decide the order in which they leave.
  for (; virtual_now_ms <= 200; virtual_now_ms += 1)
    lag.receive(got);
  auto order = sent_numbers(inner);
  ASSERT_EQ(order.size(), 30u);
  EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

TEST(DropLink, DropsBothWaysInsideItsWindowOnly) {
  VirtualClock clock(0);
  MemoryLink a, b;
  // After pairing, what is sent on one link lands in the other's inbox, so b plays the far end
  // behind the dropping wrapper.
  MemoryLink::pair(a, b);
  vfnet::DropLink drop(&a, 1000, 3000);
  std::vector<unsigned char> got;
  unsigned char x = 1;
  virtual_now_ms = 999;
  drop.send(&x, 1);
  EXPECT_EQ(b.inbox.size(), 1u);
  virtual_now_ms = 1000;
  drop.send(&x, 1);
  EXPECT_EQ(b.inbox.size(), 1u);
  b.send(&x, 1);
  b.send(&x, 1);
  // Receiving inside the window also empties the inner inbox. If the datagrams were left there,
  // they would turn up late once the window closed.
  EXPECT_FALSE(drop.receive(got)); // waiting datagrams are gone
  EXPECT_TRUE(a.inbox.empty());
  virtual_now_ms = 3000; // half-open: the end is outside
  drop.send(&x, 1);
  EXPECT_EQ(b.inbox.size(), 2u);
  b.send(&x, 1);
  EXPECT_TRUE(drop.receive(got));
}

TEST(TestLinkSettings, Parsers) {
  vfnet::LagParams lag;
  // Blanks after commas are accepted. The period and length of a stall are in seconds, the delays
  // in milliseconds.
  EXPECT_TRUE(vfnet::parse_net_lag("40, 10, 0.05, 10, 300, 1.5", lag));
  EXPECT_EQ(lag.delay, 40);
  EXPECT_EQ(lag.jitter, 10);
  EXPECT_EQ(lag.loss, 0.05);
  EXPECT_EQ(lag.stall_period, 10);
  EXPECT_EQ(lag.stall_delay, 300);
  EXPECT_EQ(lag.stall_length, 1.5);
  // Exactly six numbers are needed. An empty field, a word, and nan, which a plain number reader
  // would accept, are each refused.
  for (const char* bad : {"", "1,2,3,4,5", "1,2,3,4,5,6,7", "1,2,x,4,5,6", "1,,3,4,5,6", "nan,0,0,0,0,0"})
    EXPECT_FALSE(vfnet::parse_net_lag(bad, lag)) << bad;
  EXPECT_FALSE(vfnet::parse_net_lag(nullptr, lag));

  struct Case {
    const char* text;
    bool made;
    double start, length;
    // Becomes 1 when the text leaves out the third number. The length must be above zero, so "5,0"
    // and "5,-1" are refused.
    int sessions;
  } cases[] = {
      {"5,2", true, 5, 2, 1}, {"5, 2, 3", true, 5, 2, 3}, {"5,0", false, 0, 0, 0},
      {"5,-1", false, 0, 0, 0}, {"5", false, 0, 0, 0},    {"a,b", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    vfnet::DropParams d;
    EXPECT_EQ(vfnet::parse_net_drop(c.text, d), c.made) << c.text;
    if (c.made) {
      EXPECT_EQ(d.start_s, c.start);
      EXPECT_EQ(d.length_s, c.length);
      EXPECT_EQ(d.sessions, c.sessions);
    }
  }
}

TEST(LocalAddresses, ListsAndVirtualNames) {
  vfnet::LocalAddressLists lists;
  const unsigned char link_local[4] = {169, 254, 1, 2}, lan[4] = {10, 0, 0, 5},
                      loop[4] = {127, 0, 0, 1}, zero[4] = {0, 0, 0, 0}, other[4] = {192, 168, 1, 20};
  // An address in 169.254 goes to a list of its own and leaves the ordinary one empty.
  vfnet::local_addresses_add(lists, link_local, "en0", "");
  EXPECT_TRUE(lists.ordinary.empty());
  ASSERT_EQ(lists.link_local.size(), 1u);
  EXPECT_EQ(lists.link_local[0].address, "169.254.1.2");
  vfnet::local_addresses_add(lists, lan, "eth0", "");
  vfnet::local_addresses_add(lists, lan, "docker0", ""); // same text: first one stays
  vfnet::local_addresses_add(lists, loop, "lo", "");
  vfnet::local_addresses_add(lists, zero, "x", "");
  // The short name says nothing here. The description in the last argument is enough to mark the
  // entry virtual.
  vfnet::local_addresses_add(lists, other, "x", "VMware Network Adapter");
  ASSERT_EQ(lists.ordinary.size(), 2u);
  EXPECT_EQ(lists.ordinary[0].name, "eth0");
  EXPECT_FALSE(lists.ordinary[0].is_virtual);
  EXPECT_TRUE(lists.ordinary[1].is_virtual);
  vfnet::local_addresses_clear(lists);
  EXPECT_TRUE(lists.ordinary.empty() && lists.link_local.empty());

  // The position of a match matters for some names: docker counts inside "bridge-docker0", but br-
  // counts just at the start, so "br-1234" is virtual and "mybr-0" isn't.
  struct Case {
    const char* name;
    bool is_virtual;
  } names[] = {{"utun3", true},  {"bridge-docker0", true}, {"en0", false},    {"docker0", true},
               {"veth1a2b", true}, {"virbr0", true},       {"eth0", false},   {"", false},
               {"Hyper-V Switch", true}, {"br-1234", true}, {"wlan0", false}, {"mybr-0", false}};
  for (const auto& c : names)
    EXPECT_EQ(vfnet::interface_looks_virtual(c.name), c.is_virtual) << c.name;
}

TEST(LocalAddresses, ProbeIsReplaceable) {
  // The probe is shared by the whole process, so it must be put back for later tests. The check
  // between is an EXPECT, which lets the test go on to that line even when it fails.
  auto saved = vfnet::local_ipv4_probe;
  vfnet::local_ipv4_probe = [] { return std::string("192.0.2.10"); };
  EXPECT_EQ(vfnet::local_ipv4(), "192.0.2.10");
  vfnet::local_ipv4_probe = saved;
}

} // namespace
