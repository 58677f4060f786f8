// The link's STUN and TURN client against a server scripted by the test, on
// the virtual clock: resends and give-ups, credentials, lifetimes, pending
// requests, permissions and the release.
#include "tests/support/net_room_pair.h"

#include <gtest/gtest.h>

namespace qv::net {
namespace {

// The link sits behind a pointer so that a test can destroy it while the server still listens.
// link and s refer into it, so they are declared after it and can't be used once owned is reset.
struct Scripted : ::testing::Test {
  RoomSeam seam;
  VirtualClock clock{1000};
  ScriptedServer server;
  std::unique_ptr<vfnet::RoomLink> owned = std::make_unique<vfnet::RoomLink>();
  vfnet::RoomLink& link = *owned;
  vfnet::RoomLink::State& s = *link.state;
  std::string me;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(link.open_port(error)) << error;
    me = "127.0.0.1:" + std::to_string(link.local_port());
    s.allow_loopback = true;
  }
  // Steps the link by reading (the step runs at each receive).
  void at(double ms) {
    // The clock is set before reading, so whatever falls due at ms goes out within this call.
    // Reading on until nothing is left also lets an answer already waiting trigger the next
    // request in the same call.
    virtual_now_ms = ms;
    std::vector<unsigned char> into;
    while (link.receive(into)) {
    }
  }
  std::vector<vfnet::StunMessage> requests() { return server.take(); }

  // Answers the Allocate so the relay becomes ready.
  void make_ready(uint32_t lifetime, bool with_lifetime = true) {
    // Leaves the clock where it was, so tests can count from virtual_now_ms. The answer carries no
    // integrity, which is accepted because no 401 has given the link a key yet.
    link.set_relay(server.address, "alice", "secret1");
    at(virtual_now_ms);
    auto r = requests();
    ASSERT_FALSE(r.empty());
    auto a = answer_to(r.back(), vfnet::kAllocateSuccess);
    add_address(a, vfnet::kXorRelayedAddress, "127.0.0.1:40000");
    if (with_lifetime)
      a.add_u32(vfnet::kLifetime, lifetime);
    server.answer(me, a);
    at(virtual_now_ms);
    ASSERT_EQ(s.relay_state, 2);
  }
};

TEST_F(Scripted, ARelayThatNeverAnswers) {
  link.set_relay(server.address, "alice", "secret1");
  std::vector<double> times;
  std::set<vfnet::StunId> ids;
  // Steps of 10 ms divide the 500 ms resend interval evenly, so the recorded times are exact.
  for (double t = 1000; t <= 5200; t += 10) {
    at(t);
    for (auto& m : requests()) {
      EXPECT_EQ(m.type, vfnet::kAllocateRequest);
      times.push_back(t - 1000);
      ids.insert(m.id);
    }
    // Pins down the moment of giving up: eight sends from 0 to 3500 ms, then one more interval of
    // waiting, so the failure comes at 4000.
    if (s.relay_state == 3 && s.relay_events.size() == 1 && times.size() == 8) {
      EXPECT_EQ(t - 1000, 4000);
      break;
    }
  }
  EXPECT_EQ(times, (std::vector<double>{0, 500, 1000, 1500, 2000, 2500, 3000, 3500}));
  // Resends repeat the same request with its id, so a late answer to an earlier copy still
  // matches.
  EXPECT_EQ(ids.size(), 1u);
  ASSERT_EQ(s.relay_events.size(), 1u);
  EXPECT_EQ(s.relay_events[0].text, "the relay didn't answer");
  EXPECT_EQ(link.path_text(), "relay failed; the relay didn't answer");
}

TEST_F(Scripted, CredentialsAfterA401) {
  link.set_relay(server.address, "alice", "secret1");
  at(1000);
  auto first = requests();
  ASSERT_EQ(first.size(), 1u);
  // The first Allocate goes out without credentials, since the realm and nonce needed to sign it
  // come with the server's 401.
  EXPECT_EQ(first[0].find(vfnet::kMessageIntegrity), nullptr);
  auto e = answer_to(first[0], vfnet::kAllocateError);
  add_error(e, 401);
  e.add(vfnet::kRealm, std::string("quorvane.test"));
  e.add(vfnet::kNonce, std::string("n1"));
  server.answer(me, e);
  std::vector<Datagram> raw;
  at(1010);
  // The integrity check runs over the bytes as they were sent, so the raw datagram is kept beside
  // the parsed message.
  auto second = server.take(&raw);
  ASSERT_EQ(second.size(), 1u);
  // A signed request is a new request with its own id, unlike a resend.
  EXPECT_NE(second[0].id, first[0].id);
  EXPECT_EQ(second[0].text(vfnet::kUsername), "alice");
  EXPECT_EQ(second[0].text(vfnet::kRealm), "quorvane.test");
  EXPECT_EQ(second[0].text(vfnet::kNonce), "n1");
  auto key = vfnet::stun_long_term_key("alice", "quorvane.test", "secret1");
  EXPECT_TRUE(vfnet::stun_integrity_ok(raw[0].bytes.data(), raw[0].bytes.size(), second[0], key));
  EXPECT_EQ(second[0].attributes.back().type, vfnet::kMessageIntegrity);
  // A 438 only renews the nonce.
  auto stale = answer_to(second[0], vfnet::kAllocateError);
  // This error and the 401 after it are sent unsigned although the link now has a key, and it
  // still acts on them. A success without integrity would be ignored.
  add_error(stale, 438);
  stale.add(vfnet::kNonce, std::string("n2"));
  server.answer(me, stale);
  at(1020);
  auto third = requests();
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(third[0].text(vfnet::kNonce), "n2");
  EXPECT_EQ(s.relay_state, 1);
  // A second 401 with the same realm to a signed Allocate: the login is wrong.
  auto again = answer_to(third[0], vfnet::kAllocateError);
  add_error(again, 401);
  // The same realm tells the link that its credentials were already tried there, so it gives up
  // instead of signing again with the new nonce.
  again.add(vfnet::kRealm, std::string("quorvane.test"));
  again.add(vfnet::kNonce, std::string("n3"));
  server.answer(me, again);
  at(1030);
  EXPECT_EQ(s.relay_state, 3);
  EXPECT_EQ(s.relay_events.back().text, "the relay refused the login");
}

TEST_F(Scripted, A401WithoutNonceAndOtherErrors) {
  // A 401 lacking realm and nonce gives nothing to sign with, so it ends the attempt just like a
  // 403. The second pass also shows that set_relay() starts over after a failure.
  for (int code : {401, 403}) {
    link.set_relay(server.address, "alice", "secret1");
    at(virtual_now_ms + 10);
    auto r = requests();
    ASSERT_FALSE(r.empty());
    auto e = answer_to(r.back(), vfnet::kAllocateError);
    add_error(e, code);
    server.answer(me, e);
    at(virtual_now_ms + 10);
    EXPECT_EQ(s.relay_state, 3);
    EXPECT_EQ(s.relay_events.back().text, "the relay refused this side: " + std::to_string(code));
  }
}

TEST_F(Scripted, A401AfterTheEighthSendThenTheSixSecondRule) {
  link.set_relay(server.address, "alice", "secret1");
  vfnet::StunMessage last;
  // Runs past the eighth send at 4500 on the clock but stops before the give-up at 5000, so the
  // 401 reaches a request that is still pending.
  for (double t = 1000; t <= 4600; t += 10) {
    at(t);
    for (auto& m : requests())
      last = m;
  }
  ASSERT_EQ(s.allocate_sends, 8);
  auto e = answer_to(last, vfnet::kAllocateError);
  add_error(e, 401);
  e.add(vfnet::kRealm, std::string("r"));
  e.add(vfnet::kNonce, std::string("n"));
  server.answer(me, e);
  std::vector<double> times;
  for (double t = 4610; t <= 8000 && s.relay_state == 1; t += 10) {
    at(t);
    for (auto& m : requests()) {
      (void)m;
      times.push_back(t - 1000);
    }
  }
  // The signed request gets resends of its own, but the six seconds still run from the first
  // Allocate. Sends at 3610, 4110, 4610, 5110 and 5610 ms fit before that limit, which cuts the
  // series short.
  EXPECT_EQ(s.relay_state, 3);
  EXPECT_EQ(s.relay_events.back().text, "the relay didn't answer in time");
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times[0], 3610);                 // at once
  EXPECT_EQ(times[1] - times[0], 500);       // then at 500 ms steps
  EXPECT_LE(times.size(), 6u);
}

TEST_F(Scripted, AShortLifetimeIsKeptAndRefreshedAtHalf) {
  make_ready(10);
  double ready = virtual_now_ms;
  EXPECT_EQ(s.relay_lifetime_s, 10);
  double refresh_at = 0;
  // Stops at the first Refresh. It is due at half the granted lifetime, 5000 of 10000 ms, and asks
  // for the same 10 s again.
  for (double t = ready; t <= ready + 6000 && !refresh_at; t += 10) {
    at(t);
    for (auto& m : requests())
      if (m.type == vfnet::kRefreshRequest) {
        refresh_at = t - ready;
        uint32_t asked = 0;
        EXPECT_TRUE(m.lifetime(asked));
        EXPECT_EQ(asked, 10u);
        // The relay grants 8 this time: the next refresh follows that.
        auto ok = answer_to(m, vfnet::kRefreshSuccess);
        ok.add_u32(vfnet::kLifetime, 8);
        server.answer(me, ok);
      }
  }
  EXPECT_EQ(refresh_at, 5000);
  at(virtual_now_ms + 10);
  EXPECT_EQ(s.relay_lifetime_s, 8);
  // The new half-life runs from when the answer is read, not from when the Refresh was sent: 8 s
  // granted, so the next is due 4000 ms from here.
  double answered = virtual_now_ms;
  double next = 0;
  for (double t = answered; t <= answered + 6000 && !next; t += 10) {
    at(t);
    for (auto& m : requests())
      if (m.type == vfnet::kRefreshRequest)
        next = t - answered;
  }
  EXPECT_EQ(next, 4000);
}

TEST_F(Scripted, NoLifetimeKeepsThePreviousOne) {
  make_ready(0, false);
  // An Allocate answer without LIFETIME leaves the 600 s already in place, and the refresh is
  // planned at half of it, 300000 ms ahead.
  EXPECT_EQ(s.relay_lifetime_s, 600);
  EXPECT_EQ(s.next_refresh_ms, virtual_now_ms + 300000);
}

TEST_F(Scripted, AnUnansweredRefreshIsRetriedBeforeAShortLifetimeEnds) {
  make_ready(10);
  double ready = virtual_now_ms;
  std::vector<double> times;
  // The Refreshes go unanswered and the loop stops at 9000 ms, so a second entry in times means a
  // retry at least one second before the 10 s allocation would end.
  for (double t = ready; t <= ready + 9000; t += 10) {
    at(t);
    for (auto& m : requests())
      if (m.type == vfnet::kRefreshRequest)
        times.push_back(t - ready);
  }
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times[0], 5000);
  EXPECT_LT(times[1], 10000);
}

TEST_F(Scripted, TheOldestPendingRequestIsDroppedNotTheSmallestId) {
  link.set_relay(server.address, "alice", "secret1");
  at(1000);
  auto alloc = requests();
  ASSERT_EQ(alloc.size(), 1u);
  for (int i = 0; i < 64; ++i)
    link.send_refresh(600);
  auto refreshes = requests();
  ASSERT_EQ(refreshes.size(), 64u);
  EXPECT_EQ(s.transactions.size(), 64u);
  EXPECT_EQ(s.transactions.count(alloc[0].id), 0u) << "the Allocate was the oldest";
  // One more: the first Refresh goes, whatever its id.
  link.send_refresh(600);
  EXPECT_EQ(s.transactions.count(refreshes[0].id), 0u);
  EXPECT_EQ(s.transactions.count(refreshes[1].id), 1u);
}

TEST_F(Scripted, PendingAllocateSurvivesAFullMapOfNewerRequests) {
  link.set_relay(server.address, "alice", "secret1");
  at(1000);
  auto alloc = requests();
  // One Allocate and 63 Refreshes fill the 64 places exactly, so nothing is dropped and the answer
  // below still finds its request.
  for (int i = 0; i < 63; ++i)
    link.send_refresh(600);
  requests();
  EXPECT_EQ(s.transactions.count(alloc[0].id), 1u);
  auto a = answer_to(alloc[0], vfnet::kAllocateSuccess);
  add_address(a, vfnet::kXorRelayedAddress, "127.0.0.1:40000");
  server.answer(me, a);
  at(1010);
  EXPECT_EQ(s.relay_state, 2);
}

TEST_F(Scripted, PermissionsOnlyForPublicCandidates) {
  make_ready(600);
  // The relay is ready, so the permission requests leave at once, without a step. The three
  // private addresses are passed over; loopback is let through in these tests.
  link.take_candidates({"127.0.0.1:9000", "10.0.0.5:7000", "192.168.1.20:5", "[fd00::1]:5",
                        "[::1]:9001"},
                       "", false);
  std::vector<std::string> asked;
  for (auto& m : requests())
    if (m.type == vfnet::kPermissionRequest) {
      vfnet::StunAddress a;
      ASSERT_TRUE(m.address(vfnet::kXorPeerAddress, a));
      asked.push_back(a.text());
      auto ok = answer_to(m, vfnet::kPermissionSuccess);
      server.answer(me, ok);
    }
  // The order of the candidates is kept. The address read off the wire prints in its long IPv6
  // form, while the event further down keeps the form in which the candidate was given.
  EXPECT_EQ(asked, (std::vector<std::string>{"127.0.0.1:9000", "[0:0:0:0:0:0:0:1]:9001"}));
  at(virtual_now_ms + 10);
  ASSERT_EQ(s.relay_events.size(), 2u);
  EXPECT_EQ(s.relay_events[0].text, "the relay let through ");
  EXPECT_EQ(s.relay_events[0].address, "127.0.0.1:9000");
  EXPECT_EQ(s.relay_events[1].address, "[::1]:9001");
}

TEST_F(Scripted, APermissionRefusedAndARefreshRefused) {
  make_ready(600);
  link.take_candidates({"127.0.0.1:9000"}, "", false);
  for (auto& m : requests()) {
    ASSERT_EQ(m.type, vfnet::kPermissionRequest);
    auto e = answer_to(m, vfnet::kPermissionError);
    add_error(e, 403);
    server.answer(me, e);
  }
  at(virtual_now_ms + 10);
  // A refused permission costs just that peer address and leaves the relay ready. A refused
  // Refresh means the allocation can't be kept, so the state becomes 3 and the relayed address is
  // emptied.
  EXPECT_EQ(s.relay_state, 2);
  link.send_refresh(600);
  for (auto& m : requests()) {
    auto e = answer_to(m, vfnet::kRefreshError);
    add_error(e, 437);
    server.answer(me, e);
  }
  at(virtual_now_ms + 10);
  EXPECT_EQ(s.relay_state, 3);
  EXPECT_EQ(s.relayed_address, "");
  EXPECT_EQ(link.path_text([](const std::string& a) { return a; }),
            "relay failed; the relay refused 127.0.0.1:9000: 403; the relay refused to keep it: 437");
}

TEST_F(Scripted, DestroyingAReadyLinkReleasesTheAllocation) {
  make_ready(600);
  // The destructor sends one Refresh asking for 0 seconds, which in TURN gives the allocation
  // back. From here on link and s refer to a destroyed object.
  owned.reset();
  auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, vfnet::kRefreshRequest);
  // Starts at a value other than 0, so the check below can pass only if the attribute was really
  // read.
  uint32_t lifetime = 99;
  ASSERT_TRUE(r[0].lifetime(lifetime));
  EXPECT_EQ(lifetime, 0u);
}

TEST_F(Scripted, WithAKeyAnswersNeedTheirIntegrity) {
  link.set_relay(server.address, "alice", "secret1");
  at(1000);
  auto r = requests();
  auto e = answer_to(r[0], vfnet::kAllocateError);
  add_error(e, 401);
  e.add(vfnet::kRealm, std::string("r"));
  e.add(vfnet::kNonce, std::string("n"));
  server.answer(me, e);
  at(1010);
  r = requests();
  ASSERT_EQ(r.size(), 1u);
  auto key = vfnet::stun_long_term_key("alice", "r", "secret1");
  auto ok = answer_to(r[0], vfnet::kAllocateSuccess);
  add_address(ok, vfnet::kXorRelayedAddress, "127.0.0.1:40000");
  server.answer(me, ok); // no integrity
  auto wrong = key;
  wrong[0] ^= 1;
  server.answer(me, ok, wrong); // a wrong MAC
  at(1020);
  // Neither the unsigned answer nor the one with a wrong MAC uses up the pending request. It is
  // resent 500 ms after 1010 with the same id, and a correctly signed answer is then still
  // accepted.
  EXPECT_EQ(s.relay_state, 1);
  at(1510);
  auto resent = requests();
  ASSERT_EQ(resent.size(), 1u);
  EXPECT_EQ(resent[0].id, r[0].id);
  server.answer(me, ok, key);
  at(1520);
  EXPECT_EQ(s.relay_state, 2);
}

TEST_F(Scripted, BindingAnswers) {
  // A second server at another address. Its answer carries the right id, so it is the sender check
  // that turns it away; the unknown id is sent from the right server, so the two checks are tested
  // apart.
  ScriptedServer other;
  link.set_stun_server(server.address);
  at(1000);
  auto r = requests();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].type, vfnet::kBindingRequest);
  EXPECT_TRUE(r[0].attributes.empty());
  // From another address, or with an unknown id: ignored.
  auto a = answer_to(r[0], vfnet::kBindingSuccess);
  add_address(a, vfnet::kXorMappedAddress, "203.0.113.7:61000");
  other.answer(me, a);
  auto unknown = a;
  unknown.id[0] ^= 1;
  server.answer(me, unknown);
  at(1010);
  EXPECT_FALSE(s.binding_done);
  EXPECT_EQ(s.public_address, "");
  // MAPPED-ADDRESS alone is enough.
  auto plain = answer_to(r[0], vfnet::kBindingSuccess);
  // MAPPED-ADDRESS holds the address as it is, without the XOR, so its bytes can be written out by
  // hand.
  plain.add(vfnet::kMappedAddress, std::vector<uint8_t>{0, 1, 0xEE, 0x48, 203, 0, 113, 7});
  server.answer(me, plain);
  at(1020);
  EXPECT_TRUE(s.binding_done);
  EXPECT_EQ(s.public_address, "203.0.113.7:61000");
  // An answer with neither ends the exchange and leaves the address.
  link.set_stun_server(server.address);
  // Setting the server again starts a new exchange with a fresh request, yet the address learned
  // earlier stays until an answer replaces it.
  at(1030);
  r = requests();
  ASSERT_EQ(r.size(), 1u);
  server.answer(me, answer_to(r[0], vfnet::kBindingSuccess));
  at(1040);
  EXPECT_TRUE(s.binding_done);
  EXPECT_EQ(s.public_address, "203.0.113.7:61000");
}

TEST_F(Scripted, BindingGivesUpAfterTwelveOrFourSeconds) {
  link.set_stun_server(server.address);
  int sent = 0;
  // Runs to 5000 ms after the start, past the four-second limit, so a thirteenth send would be
  // counted.
  for (double t = 1000; t <= 6000; t += 10) {
    at(t);
    sent += int(requests().size());
  }
  EXPECT_EQ(sent, 12); // 250 ms apart: the twelfth at 2750 ms, before the 4 s window
  // binding_done means the exchange is over, not that an address was found: no answer came here at
  // all.
  EXPECT_TRUE(s.binding_done);
}

} // namespace
} // namespace qv::net
