// Receiving on the lobby-matched link: strangers, Data indications, the
// sender rules, the counters and the path report built from them.
#include "tests/support/net_room_pair.h"

#include <gtest/gtest.h>

namespace qv::net {
namespace {

// Member order matters: the seam and the clock are built before the link and outlive it, and s
// refers into the link's state, so it must follow link.
struct Receiving : ::testing::Test {
  RoomSeam seam;
  VirtualClock clock{1000};
  vfnet::RoomLink link;
  vfnet::RoomLink::State& s = *link.state;
  std::vector<unsigned char> into;
  std::string me;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(link.open_port(error));
    s.allow_loopback = true;
    me = "127.0.0.1:" + std::to_string(link.local_port());
  }
  // Skips the socket and hands the bytes straight to the link, so a test can name any sender
  // address and say whether it came through the relay. Tests of the socket itself call
  // link.receive().
  bool take(const std::vector<unsigned char>& d, const std::string& from, bool relayed = false) {
    return link.take_datagram(d.data(), d.size(), {from, relayed}, into);
  }
};

const auto identity = [](const std::string& a) { return a; };

TEST_F(Receiving, AStrangerFloodIsCutAtTwoHundredFiftySix) {
  link.take_candidates({"127.0.0.1:9"}, "", false);
  int stranger = open_loopback_udp();
  std::vector<uint8_t> junk = {'X', 'Y', 'Z', 'W', 1, 2};
  for (int i = 0; i < 300; ++i)
    send_text(stranger, me, junk);
  // One receive() reads at most 256 datagrams and then returns false even with more waiting. The
  // first call takes 256 of the 300 and the second the other 44, so a flood can't hold the caller
  // in a single call.
  EXPECT_FALSE(link.receive(into));
  EXPECT_EQ(s.unexpected_count, 256u);
  EXPECT_FALSE(link.receive(into));
  EXPECT_EQ(s.unexpected_count, 300u);
  EXPECT_EQ(s.unexpected_senders, (std::vector<std::string>{socket_text(stranger)}));
  // A session packet behind the flood still comes through on a later call.
  for (int i = 0; i < 256; ++i)
    send_text(stranger, me, junk);
  int peer = open_loopback_udp();
  // The peer must be known before its packet is read, and its port is known only once the socket
  // is open. The packet is 257th in the queue, so the first call ends just before it.
  link.take_candidates({socket_text(peer)}, "", false);
  auto packet = session_packet("after the flood");
  send_text(peer, me, std::vector<uint8_t>(packet.begin(), packet.end()));
  EXPECT_FALSE(link.receive(into));
  EXPECT_TRUE(link.receive(into));
  EXPECT_EQ(into, packet);
  ::close(stranger);
  ::close(peer);
}

TEST_F(Receiving, StrangersAreCountedAndTheFirstThreeListed) {
  link.take_candidates({"127.0.0.1:9"}, "", false);
  // The first has the right opening letters but is too short; the second is long enough with the
  // wrong letters. Both count as unexpected.
  std::vector<unsigned char> short3 = {'V', 'F', 'N'}, other = {'H', 'T', 'T', 'P', '/'};
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(take(short3, "9.9.9.1:1"));
    EXPECT_FALSE(take(other, "9.9.9.2:1"));
    EXPECT_FALSE(take(other, "9.9.9.3:1", true));
    EXPECT_FALSE(take(other, "9.9.9.4:1"));
    EXPECT_FALSE(take(short3, "9.9.9.1:1"));
  }
  EXPECT_EQ(s.unexpected_count, 10u);
  EXPECT_EQ(s.unexpected_senders,
            (std::vector<std::string>{"9.9.9.1:1", "9.9.9.2:1", "relayed 9.9.9.3:1"}));
  int calls = 0;
  // The formatter runs once for each listed sender and receives the whole entry, including the
  // word "relayed", which is why that word lands inside the brackets.
  std::string report = link.path_text([&](const std::string& a) {
    ++calls;
    return "<" + a + ">";
  });
  EXPECT_EQ(report, "relay none; 10 from no one expected (<9.9.9.1:1>, <9.9.9.2:1>, <relayed 9.9.9.3:1>)");
  EXPECT_EQ(calls, 3);
}

TEST_F(Receiving, KnocksAreCountedNotHandedUp) {
  link.take_candidates({"127.0.0.1:9"}, "", false);
  std::vector<unsigned char> knock = {'V', 'F', 'N', 'Q', 0, 0, 0, 0};
  EXPECT_FALSE(take(knock, "127.0.0.1:9"));
  // Counters are keyed by way and address: "d " for direct, "r " for through this side's relay.
  // Knocks have a field of their own and leave got alone.
  EXPECT_EQ(s.counters["d 127.0.0.1:9"].got_knocks, 1u);
  EXPECT_EQ(s.counters["d 127.0.0.1:9"].got, 0u);
}

TEST_F(Receiving, ADataIndicationIsUnwrapped) {
  s.relay_server = "127.0.0.1:3478";
  link.take_candidates({"127.0.0.1:9000"}, "", false);
  auto packet = session_packet("through the relay");
  vfnet::StunMessage m;
  m.type = vfnet::kDataIndication;
  m.id = vfnet::random_id();
  // The sender of the inner packet is named by this attribute, not by the datagram's source. It
  // becomes a Target with the relayed flag set, counted under "r ".
  add_address(m, vfnet::kXorPeerAddress, "127.0.0.1:9000");
  m.add(vfnet::kData, std::vector<uint8_t>(packet.begin(), packet.end()));
  auto wire = m.encode();
  std::vector<unsigned char> d(wire.begin(), wire.end());
  // Only the port differs from the relay's, so the full address has to match. The datagram is
  // dropped, yet not counted as a stranger's.
  EXPECT_FALSE(take(d, "127.0.0.1:3479")); // not from the relay: consumed
  EXPECT_TRUE(take(d, "127.0.0.1:3478"));
  EXPECT_EQ(into, packet);
  EXPECT_EQ(s.counters["r 127.0.0.1:9000"].got, 1u);
  EXPECT_EQ(s.last_sender, (vfnet::RoomLink::Target{"127.0.0.1:9000", true}));
  // Without DATA, with a short peer address, or with DATA over 2048 bytes: dropped.
  vfnet::StunMessage bare = m;
  // DATA was added last, so pop_back() removes it; attributes[0] is the peer address. An IPv4
  // address value takes 8 bytes, so 6 cut it short, and 2049 is one byte over the limit.
  bare.attributes.pop_back();
  vfnet::StunMessage big = m;
  big.attributes.back().value.assign(2049, 'V');
  vfnet::StunMessage short_peer = m;
  short_peer.attributes[0].value.resize(6);
  for (auto* bad : {&bare, &big, &short_peer}) {
    auto b = bad->encode();
    EXPECT_FALSE(take(std::vector<unsigned char>(b.begin(), b.end()), "127.0.0.1:3478"));
  }
  EXPECT_EQ(s.unexpected_count, 0u);
}

TEST_F(Receiving, GuestTakesSessionPacketsOnlyFromThePeersHosts) {
  link.take_candidates({"127.0.0.1:9000"}, "", false);
  auto packet = session_packet("x");
  // The port is the one offered and only the host differs, so the host decides the refusal.
  EXPECT_FALSE(take(packet, "10.1.1.1:9000"));
  EXPECT_EQ(s.unexpected_count, 1u);
  EXPECT_TRUE(take(packet, "127.0.0.1:9000"));
}

TEST_F(Receiving, HostHeadStartHoldsRelayedPackets) {
  link.take_candidates({"127.0.0.1:9000"}, "127.0.0.1:40000", true);
  auto packet = session_packet("hello");
  // The candidates came at 1000 ms, so the 1500 ms head start ends at 2500: 2000 is inside it and
  // 2600 past it. The second call shows that the peer's relay address is held back even when its
  // packet arrives directly.
  virtual_now_ms = 2000;
  EXPECT_FALSE(take(packet, "127.0.0.1:9000", true));
  EXPECT_FALSE(take(packet, "127.0.0.1:40000"));
  virtual_now_ms = 2600;
  EXPECT_TRUE(take(packet, "127.0.0.1:9000", true));
}

TEST_F(Receiving, GuestLearnsAPeerAddressAtANewPort) {
  link.take_candidates({"127.0.0.1:9000"}, "", false);
  std::vector<unsigned char> knock = {'V', 'F', 'N', 'Q', 0, 0, 0, 0};
  // Ten new ports knock from a host already offered. The first four, 9001 to 9004, are added
  // behind the original candidate in order of arrival, giving five; the limit keeps a peer from
  // growing the list without end.
  for (int port = 9001; port <= 9010; ++port)
    take(knock, "127.0.0.1:" + std::to_string(port));
  // At most four learned.
  EXPECT_EQ(s.candidates.size(), 5u);
  EXPECT_EQ(s.learned_candidates, 4);
  EXPECT_EQ(s.candidates[1], "127.0.0.1:9001");
}

TEST_F(Receiving, CountersAreCappedWithTheRestFoldedTogether) {
  link.take_candidates({"127.0.0.1:9000"}, "", true);
  // Taking candidates as host sends a knock at once, which makes an entry for port 9000. Clearing
  // it leaves all the places for the senders below.
  s.counters.clear();
  std::vector<unsigned char> knock = {'V', 'F', 'N', 'Q', 0, 0, 0, 0};
  for (int port = 1; port <= 5000; ++port)
    take(knock, "127.0.0.1:" + std::to_string(port));
  // The extra entry is "d others", which gathers senders once the places are used up. The report's
  // 4968 is 5000 - 32, so that number in the text has to change along with kMaxCounters.
  EXPECT_EQ(s.counters.size(), vfnet::RoomLink::kMaxCounters + 1);
  ASSERT_EQ(s.counters.count("d others"), 1u);
  EXPECT_EQ(s.counters["d others"].got_knocks, 5000u - vfnet::RoomLink::kMaxCounters);
  std::string report = link.path_text(identity);
  EXPECT_NE(report.find("; to other addresses: sent 0, got 0 and 4968 knocks"), std::string::npos);
  EXPECT_LT(report.size(), 4000u);
}

TEST_F(Receiving, LanBlockedReadsTheInjectedError) {
  struct Case {
    const char* address;
    int error;
    bool blocked;
  } cases[] = {
      {"192.168.1.20:50000", EHOSTUNREACH, true},
      {"192.168.1.20:50000", EPERM, false},
      {"203.0.113.5:50000", EHOSTUNREACH, false},
  };
  for (auto& c : cases) {
    // The injected error makes the next send fail with this code. lan_blocked() needs both a
    // private address and EHOSTUNREACH; the other two cases each lack one of them.
    room_injected_error = c.error;
    link.take_candidates({c.address}, "", false);
    auto packet = session_packet("x");
    link.send(packet.data(), int(packet.size()));
    EXPECT_EQ(link.lan_blocked(), c.blocked) << c.address << " " << c.error;
    auto& counted = s.counters[std::string("d ") + c.address];
    // The first two cases use the same address, yet sent is 1 in each, because taking candidates
    // starts the counters anew. A failed send raises both sent and send_failed.
    EXPECT_EQ(counted.sent, 1u);
    EXPECT_EQ(counted.send_failed, 1u);
    EXPECT_EQ(counted.last_error, c.error);
  }
}

TEST_F(Receiving, ReportOfFailedSends) {
  link.take_candidates({"203.0.113.5:50000"}, "", false);
  room_injected_error = EHOSTUNREACH;
  auto packet = session_packet("x");
  for (int i = 0; i < 3; ++i)
    link.send(packet.data(), int(packet.size()));
  EXPECT_EQ(link.path_text(identity),
            "relay none; to 203.0.113.5:50000: sent 3 (3 failed, error " +
                std::to_string(EHOSTUNREACH) + "), got 0 and 0 knocks");
}

TEST_F(Receiving, ReportHidesAddressesByDefault) {
  link.take_candidates({"203.0.113.5:50000"}, "", false);
  auto packet = session_packet("x");
  link.send(packet.data(), int(packet.size()));
  // A null formatter leaves addresses out, and it is also the default, so a caller has to pass one
  // to show them.
  std::string report = link.path_text(nullptr);
  EXPECT_EQ(report.find("203.0.113.5"), std::string::npos) << report;
  EXPECT_EQ(link.path_text(), report);
  EXPECT_EQ(vfnet::RoomLink().path_text(), "relay none");
}

TEST_F(Receiving, ReportOrderAndWording) {
  s.relay_state = 2;
  // In these rows the first number is sent, the third got and the fourth got_knocks. The relayed
  // entry is put in first, yet the report gives the direct one first.
  s.counters["r 198.51.100.9:40000"] = {40, 0, 38, 5, 0};
  s.counters["d 192.168.1.20:50000"] = {812, 0, 790, 0, 0};
  s.upgraded_after_ms = 2400;
  s.target = {"192.168.1.20:50000", false};
  EXPECT_EQ(link.path_text(identity),
            "relay ready; moved from the relay to 192.168.1.20:50000 after 2.4 s; to "
            "192.168.1.20:50000: sent 812, got 790 and 0 knocks; through this side's relay to "
            "198.51.100.9:40000: sent 40, got 38 and 5 knocks");
  s.relay_state = 1;
  EXPECT_EQ(link.path_text(identity).substr(0, 18), "relay still asking");
}

TEST_F(Receiving, AClosedLinkDoesNotStep) {
  vfnet::RoomLink closed;
  closed.set_stun_server("127.0.0.1:9");
  EXPECT_FALSE(closed.receive(into));
  // Without an open port receive() runs no step, so the Binding request for the server set above
  // isn't sent.
  EXPECT_EQ(closed.state->binding_sends, 0);
}

} // namespace
} // namespace qv::net
