// Path choice between two lobby-matched links on loopback, each with a small
// relay, on the virtual clock: the direct way wins, the relay's head start,
// the move onto a direct way within the window and back after the direct
// way goes quiet.
#include "tests/support/net_room_pair.h"

#include <gtest/gtest.h>

namespace qv::net {
namespace {

// Both sides send one session packet every tick, as a running match would;
// the guest before settling sends to every target, the host only once heard.
void play(RoomPair& p, double ms, bool settle_on_first = true) {
  // The loop ends only because tick() moves virtual_now_ms on. At 16 ms a tick, play(p, 400) makes
  // exactly 25 rounds, while a span that isn't a multiple of the tick runs over: 200 ms takes 13
  // rounds, or 208 ms.
  double end = virtual_now_ms + ms;
  while (virtual_now_ms < end) {
    auto packet = session_packet("frame");
    p.guest.link.send(packet.data(), int(packet.size()));
    p.host.link.send(packet.data(), int(packet.size()));
    p.tick();
    if (settle_on_first) {
      // got isn't emptied between rounds, so settle() is called again on each round after the
      // first packet. The repeats don't restart anything, since a settled link keeps its first
      // settled_ms.
      if (!p.host.got.empty())
        p.host.link.settle();
      if (!p.guest.got.empty())
        p.guest.link.settle();
    }
  }
}

// relay_state reads 1 while asking, 2 when ready and 3 after a failure. No tick runs in this test,
// so the RoomPair constructor must already have brought both relays up; tests that want none, or
// their own, use RoomPair p(false).
TEST(RoomPath, RelaysBecomeReady) {
  RoomPair p;
  EXPECT_EQ(p.host.s().relay_state, 2);
  EXPECT_EQ(p.guest.s().relay_state, 2);
  EXPECT_EQ(p.host.link.relay_text(), p.host.turn->relayed_address);
  EXPECT_EQ(p.host.link.path_text(nullptr), "relay ready");
}

TEST(RoomPath, TheDirectWayWins) {
  RoomPair p;
  p.match();
  play(p, 400);
  ASSERT_TRUE(p.host.s().settled);
  ASSERT_TRUE(p.guest.s().settled);
  // A Target is an address plus a flag for going through this side's own relay. The same address
  // with the other flag is a different way.
  EXPECT_EQ(p.host.s().target, (vfnet::RoomLink::Target{p.guest.direct, false}));
  EXPECT_EQ(p.guest.s().target, (vfnet::RoomLink::Target{p.host.direct, false}));
  EXPECT_FALSE(p.host.link.through_relay());
  EXPECT_EQ(p.host.link.path_label(), "to " + p.guest.direct);
  EXPECT_EQ(p.host.s().upgrade_until_ms, 0); // nothing to move to
  // Before settling the guest tried every target: two direct, two relayed.
  auto targets = p.guest.link.targets();
  // The peer has two addresses, its own and its relay's, and each can be tried straight or through
  // this side's relay: 2 x 2 = 4. The list stays complete after settling.
  EXPECT_EQ(targets.size(), 4u);
}

TEST(RoomPath, TheRelayWaitsForItsHeadStart) {
  RoomPair p;
  p.cut_direct(true);
  double start = virtual_now_ms;
  p.match();
  // Settling is off so that the test watches heard alone. 1000 ms ends well inside the 1500 ms
  // head start, so the guest's relayed packets are already arriving and must be turned away.
  play(p, 1000, false);
  EXPECT_FALSE(p.host.s().heard) << "a relayed packet taken before the head start";
  while (!p.host.s().heard && virtual_now_ms < start + 3000)
    play(p, 16, false);
  // The first play ends after 63 ticks at 1008 ms; 31 more single ticks give 1504 ms, the first
  // tick past 1500. The upper bound leaves about six ticks for delivery.
  EXPECT_GE(virtual_now_ms - start, 1500);
  EXPECT_LE(virtual_now_ms - start, 1600);
  auto from = p.host.s().last_sender;
  // With the direct way cut, two kinds of sender remain: one that came through the host's own
  // relay, or one seen directly but at the address of the guest's relay. Both count as relayed for
  // the head start.
  EXPECT_TRUE(from.relayed || from.address == p.host.s().peer_relay) << from.address;
}

TEST(RoomPath, NoHeadStartWhenRelayOnlyOrOnlyARelayWasOffered) {
  // Variant 0 forbids direct ways on the host; variant 1 gives the host an empty candidate list
  // and just a relay address. In both there is no direct way to wait for, so accept_after_ms stays
  // 0 and the first relayed packet is taken.
  for (int variant = 0; variant < 2; ++variant) {
    RoomPair p;
    p.cut_direct(true);
    double start = virtual_now_ms;
    if (variant == 0) {
      p.host.s().relay_only = true;
      p.match();
    } else {
      // The arguments are the peer's direct addresses, the peer's relay address and whether this
      // side is the host. match() isn't used here because the host must be offered no direct
      // address.
      p.guest.link.take_candidates({p.host.direct}, p.host.link.relay_text(), false);
      p.host.link.take_candidates({}, p.guest.link.relay_text(), true);
    }
    EXPECT_EQ(p.host.s().accept_after_ms, 0) << variant;
    while (!p.host.s().heard && virtual_now_ms < start + 3000)
      play(p, 16, false);
    EXPECT_LT(virtual_now_ms - start, 200) << variant;
  }
}

TEST(RoomPath, HostKnocksUntilSettledOrThirtySeconds) {
  RoomPair p(false);
  // With the usual 16 ms tick, a round due at 150 ms could go out no earlier than 160 ms, and the
  // count below would drift.
  p.tick_ms = 10; // rounds land exactly on 150 ms
  p.guest.link.take_candidates({p.host.direct}, "", false);
  p.host.link.take_candidates({p.guest.direct}, "", true);
  // The extra 500 ms shows that the knocking stops: without the 30 s limit, rounds from 0 to 30450
  // ms would make 204, over the upper bound of 201.
  p.run(30000 + 500);
  // One round at take_candidates, then every 150 ms up to 30 s: 200 rounds.
  auto& c = p.guest.s().counters["d " + p.host.direct];
  EXPECT_GE(c.got_knocks, 199u);
  EXPECT_LE(c.got_knocks, 201u);
  EXPECT_TRUE(p.guest.got.empty()); // knocks are never handed up
  // Settling stops them.
  p.host.link.take_candidates({p.guest.direct}, "", true);
  p.guest.s().counters.clear();
  auto packet = session_packet("hello");
  // The host must hear a session packet first, because settle() does nothing on a link that hasn't
  // heard one.
  p.guest.link.send(packet.data(), int(packet.size()));
  p.tick();
  p.host.link.settle();
  // Clears the knocks that arrived before settling. The 1000 ms that follow would hold at least
  // six rounds if the knocking went on.
  p.guest.s().counters.clear();
  p.run(1000);
  EXPECT_EQ(p.guest.s().counters["d " + p.host.direct].got_knocks, 0u);
}

TEST(RoomPath, HostSendsNothingBeforeHearingThenOnlyToTheSender) {
  RoomPair p(false);
  p.match();
  auto packet = session_packet("answer");
  p.host.link.send(packet.data(), int(packet.size()));
  EXPECT_EQ(p.host.s().counters.count("d " + p.guest.direct), 1u); // the knock
  // The baseline is read after the refused send. Only two ticks, 32 ms, pass before the last
  // check, less than the 150 ms between knock rounds, so the single extra send can only be the
  // answer.
  uint32_t sent = p.host.s().counters["d " + p.guest.direct].sent;
  p.tick();
  EXPECT_TRUE(p.guest.got.empty());
  p.guest.link.send(packet.data(), int(packet.size()));
  p.tick();
  ASSERT_TRUE(p.host.s().heard);
  p.host.link.send(packet.data(), int(packet.size()));
  EXPECT_EQ(p.host.s().counters["d " + p.guest.direct].sent, sent + 1);
}

TEST(RoomPath, SettleNeedsAHeardPacketAndHappensOnce) {
  RoomPair p(false);
  p.match();
  p.host.link.settle();
  EXPECT_FALSE(p.host.s().settled);
  auto packet = session_packet("hello");
  p.guest.link.send(packet.data(), int(packet.size()));
  p.tick();
  p.host.link.settle();
  ASSERT_TRUE(p.host.s().settled);
  double at = p.host.s().settled_ms;
  // Without this step the clock would stand still, and a second settle() that wrote a new time
  // would go unnoticed.
  virtual_now_ms += 100;
  p.host.link.settle();
  EXPECT_EQ(p.host.s().settled_ms, at);
}

TEST(RoomPath, ClearForgetsThePeer) {
  RoomPair p(false);
  p.match();
  play(p, 200);
  ASSERT_TRUE(p.host.s().settled);
  p.host.link.clear();
  EXPECT_EQ(p.host.link.path_label(), "no way yet");
  // Drops what the guest received during play(), so that a packet found after the tick could only
  // come from the send below.
  p.guest.got.clear();
  auto packet = session_packet("x");
  p.host.link.send(packet.data(), int(packet.size()));
  p.tick();
  EXPECT_TRUE(p.guest.got.empty());
}

// Settles both sides on the relay with the direct way cut.
void settle_on_relay(RoomPair& p) {
  // The direct way has to be cut before match(), or it would win. An ASSERT that fails here
  // returns from this helper but not from the test that called it.
  p.cut_direct(true);
  p.match();
  double start = virtual_now_ms;
  while (!(p.host.s().settled && p.guest.s().settled) && virtual_now_ms < start + 5000)
    play(p, 16);
  ASSERT_TRUE(p.host.link.through_relay());
  ASSERT_TRUE(p.guest.link.through_relay());
  // A positive value means the window for moving to a direct way is open. It stays 0 when the link
  // settles directly.
  ASSERT_GT(p.host.s().upgrade_until_ms, 0);
}

TEST(RoomPath, MovesToTheDirectWayWhenItOpensWithinTheWindow) {
  RoomPair p;
  settle_on_relay(p);
  double settled = p.host.s().settled_ms;
  // The guest may settle later than the host, so time already spent is subtracted. If 48 ms have
  // passed, 2952 remain, and the direct way opens about 3000 ms after the host settled, the moment
  // upgraded_after_ms counts from.
  play(p, 3000 - (virtual_now_ms - settled));
  p.cut_direct(false);
  play(p, 500);
  EXPECT_FALSE(p.host.link.through_relay());
  EXPECT_FALSE(p.guest.link.through_relay());
  EXPECT_GE(p.host.s().upgraded_after_ms, 3000);
  EXPECT_LE(p.host.s().upgraded_after_ms, 3200);
  EXPECT_EQ(p.host.s().target, (vfnet::RoomLink::Target{p.guest.direct, false}));
  EXPECT_TRUE(p.host.s().fallback_kept);
  std::string report = p.host.link.path_text([](const std::string& a) { return a; });
  // The report gives seconds with one decimal, so the allowed 3000 to 3200 ms all begin with "3.".
  EXPECT_NE(report.find("; moved from the relay to " + p.guest.direct + " after 3."), std::string::npos)
      << report;
  // Packets keep flowing on the new way.
  size_t before = p.host.got.size();
  play(p, 200);
  EXPECT_GT(p.host.got.size(), before + 5);
}

TEST(RoomPath, NoMoveAfterTheWindow) {
  RoomPair p;
  settle_on_relay(p);
  double settled = p.host.s().settled_ms;
  // Opens the direct way just after ten seconds from settling, when the window has closed. An
  // upgraded_after_ms of -1 means no move was made.
  play(p, 10001 - (virtual_now_ms - settled));
  p.cut_direct(false);
  play(p, 1000);
  EXPECT_TRUE(p.host.link.through_relay());
  EXPECT_EQ(p.host.s().upgraded_after_ms, -1);
}

TEST(RoomPath, BackOnTheRelayAfterTwoSecondsOfDirectSilence) {
  RoomPair p;
  settle_on_relay(p);
  p.cut_direct(false);
  play(p, 600);
  ASSERT_FALSE(p.host.link.through_relay());
  double quiet_from = virtual_now_ms;
  p.cut_direct(true);
  while (!p.host.link.through_relay() && virtual_now_ms < quiet_from + 5000)
    play(p, 16);
  double after = virtual_now_ms - quiet_from;
  // The host must wait out two full seconds of direct silence; the 300 ms above that allow for
  // ticks and for the last packets before the cut.
  EXPECT_GT(after, 2000);
  EXPECT_LE(after, 2300);
  EXPECT_GE(p.host.s().reverted_after_ms, 0);
  // Going back swaps the two ways: the relay is the target again and the direct way becomes the
  // fallback.
  EXPECT_TRUE(p.host.s().fallback == (vfnet::RoomLink::Target{p.guest.direct, false}));
  std::string report = p.host.link.path_text([](const std::string& a) { return a; });
  EXPECT_NE(report.find("; moved from the relay to " + p.guest.direct), std::string::npos) << report;
  EXPECT_NE(report.find("; the direct way went quiet: back on the relay after "), std::string::npos)
      << report;
  // No second move in this settle, even with the direct way open again.
  p.cut_direct(false);
  play(p, 1000);
  EXPECT_TRUE(p.host.link.through_relay());
}

TEST(RoomPath, AStallIsNotSilence) {
  RoomPair p;
  settle_on_relay(p);
  p.cut_direct(false);
  play(p, 600);
  ASSERT_FALSE(p.host.link.through_relay());
  p.cut_direct(true);
  // The clock jumps without a step, so the link had no chance to read anything. Those 3000 ms must
  // not count towards the two seconds of silence, though they exceed it.
  virtual_now_ms += 3000; // the program stalled: no step at all
  play(p, 100);
  EXPECT_FALSE(p.host.link.through_relay());
  // With the 100 ms above, the link has now been stepping through about 2300 ms of real silence,
  // enough to send it back.
  play(p, 2200);
  EXPECT_TRUE(p.host.link.through_relay());
}

TEST(RoomPath, UpgradeAnswerNeedsTheToken) {
  RoomPair p;
  settle_on_relay(p);
  auto& s = p.host.s();
  std::vector<unsigned char> into;
  std::vector<uint8_t> answer = {'V', 'F', 'N', 'A'};
  answer.insert(answer.end(), s.upgrade_token.begin(), s.upgrade_token.end());
  auto wrong = answer;
  // Flips one bit in the token, whose first byte is at index 4, leaving the length and the
  // four-letter start intact. Only the token comparison can refuse it.
  wrong[9] ^= 0x10;
  EXPECT_FALSE(p.host.link.take_datagram(wrong.data(), wrong.size(), {p.guest.direct, false}, into));
  EXPECT_TRUE(p.host.link.through_relay());
  // The right token from a relayed sender or from peer_relay does nothing.
  p.host.link.take_datagram(answer.data(), answer.size(), {p.guest.direct, true}, into);
  p.host.link.take_datagram(answer.data(), answer.size(), {s.peer_relay, false}, into);
  EXPECT_TRUE(p.host.link.through_relay());
  p.host.link.take_datagram(answer.data(), answer.size(), {p.guest.direct, false}, into);
  EXPECT_FALSE(p.host.link.through_relay());
  // The way in use before the move is kept as the fallback, because packets already under way on
  // the relay may still arrive after it.
  EXPECT_TRUE(p.host.s().fallback.relayed || p.host.s().fallback.address == s.peer_relay);
  // Packets from the fallback are still taken.
  auto packet = session_packet("late");
  EXPECT_TRUE(p.host.link.take_datagram(packet.data(), packet.size(), p.host.s().fallback, into));
}

TEST(RoomPath, UpgradeProbesOfSixteenBytesAreAnswered) {
  RoomPair p;
  settle_on_relay(p);
  p.cut_direct(false);
  auto& s = p.host.s();
  std::vector<unsigned char> into;
  // The wrong sizes come first, one byte short and one byte long, so their expected rise of 0 is
  // checked before a good probe has been answered.
  for (size_t size : {15u, 17u, 16u}) {
    std::vector<uint8_t> probe(size, 0x5A);
    std::copy_n("VFNU", 4, probe.begin());
    uint32_t before = s.counters["d " + p.guest.direct].sent;
    p.host.link.take_datagram(probe.data(), probe.size(), {p.guest.direct, false}, into);
    EXPECT_EQ(s.counters["d " + p.guest.direct].sent, before + (size == 16 ? 1 : 0)) << size;
  }
  EXPECT_EQ(s.upgrade_sources, (std::vector<std::string>{p.guest.direct}));
  // The answer is the probe with byte 3 changed.
  uint8_t buf[64];
  ssize_t n, last = -1;
  uint8_t kept[64];
  // No tick has run since the probes, so the answer still waits in the guest's socket; a tick
  // would let the guest's link read it. The loop drains the queue without blocking and keeps a
  // copy, since other datagrams may follow and overwrite buf.
  while ((n = ::recv(p.guest.s().socket, buf, sizeof buf, MSG_DONTWAIT)) >= 0)
    if (n == 16 && buf[3] == 'A') {
      std::copy_n(buf, 16, kept);
      last = n;
    }
  ASSERT_EQ(last, 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(kept), 4), "VFNA");
  EXPECT_EQ(kept[4], 0x5A);
}

TEST(RoomPath, RelayOnlyTakesOnlyRelayedPackets) {
  RoomPair p;
  p.guest.s().relay_only = true;
  p.match();
  std::vector<unsigned char> into;
  auto packet = session_packet("x");
  // The two calls differ only in the relayed flag, so the address itself plays no part in the
  // refusal.
  EXPECT_FALSE(p.guest.link.take_datagram(packet.data(), packet.size(), {p.host.direct, false}, into));
  EXPECT_TRUE(p.guest.link.take_datagram(packet.data(), packet.size(), {p.host.direct, true}, into));
  // And it sends nothing directly.
  for (auto& t : p.guest.link.targets())
    EXPECT_TRUE(t.relayed) << t.address;
}

} // namespace
} // namespace qv::net

namespace qv::net {
namespace {

TEST(RoomPath, ARelayGrantingTenSecondsCarriesAMinute) {
  // Starts without relays, because the lifetime must be set on each FakeTurn before set_relay()
  // asks for an allocation.
  RoomPair p(false);
  for (RoomEnd* e : {&p.host, &p.guest}) {
    e->turn = std::make_unique<FakeTurn>();
    e->turn->lifetime_s = 10;
    e->link.state->relay_only = true;
    e->link.set_relay(e->turn->address, "user", "pass");
  }
  p.run(200);
  ASSERT_EQ(p.host.s().relay_state, 2);
  EXPECT_EQ(p.host.s().relay_lifetime_s, 10);
  p.match();
  play(p, 500);
  ASSERT_TRUE(p.host.link.through_relay());
  ASSERT_TRUE(p.guest.link.through_relay());
  size_t got = p.host.got.size();
  play(p, 60000);
  for (RoomEnd* e : {&p.host, &p.guest}) {
    EXPECT_EQ(e->turn->expired_sends, 0u);
    EXPECT_TRUE(e->turn->alive());
    // The count covers 200 + 500 + 60000 ms, and half of the 10 s lifetime is 5 s: 60.7 / 5 gives
    // 12 refreshes.
    EXPECT_GE(e->turn->refreshes, 12u); // every 5 s
    EXPECT_EQ(e->s().relay_state, 2);
  }
  // One packet a tick each way, all delivered.
  EXPECT_GE(p.host.got.size() - got, size_t(60000 / 16) - 2);
}

} // namespace
} // namespace qv::net
