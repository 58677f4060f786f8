// The lobby-matched link against a real coturn relay on 127.0.0.1, started
// and stopped by the CTest fixture (QV_TURN_DIR, QV_TURN_SHORT_DIR). The
// links run on the real clock here; sessions on a faster virtual one.
#include "tests/support/net_room_pair.h"
#include "tests/support/net_fake_game.h"
#include "tests/support/net_stepper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

namespace qv::net {
namespace {

std::string turn_address(const char* variable) {
  const char* dir = std::getenv(variable);
  if (!dir)
    return {};
  std::ifstream f(std::string(dir) + "/port");
  int port = 0;
  // If the file did not open, the extraction fails and port keeps its 0.
  f >> port;
  return port > 0 ? "127.0.0.1:" + std::to_string(port) : std::string();
}

struct Turn : ::testing::Test {
  std::string server;
  void SetUp() override {
    // No variable means the test was started without the fixture, which is a skip. A variable
    // without a usable port means the fixture itself failed, which is an error. Either way gtest
    // does not run the test body.
    if (!std::getenv("QV_TURN_DIR"))
      GTEST_SKIP() << "no relay: run through ctest, whose fixture starts coturn";
    server = turn_address("QV_TURN_DIR");
    ASSERT_FALSE(server.empty()) << "the relay fixture wrote no port";
  }
};

// Sleeping in microseconds keeps fractions: 0.2 becomes 200 microseconds, where whole milliseconds
// would cut it to nothing.
void pause_ms(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(int(ms * 1000))); }

// Polls until the relay leaves "asking", at most three seconds.
void wait_relay(vfnet::RoomLink& link) {
  std::vector<unsigned char> into;
  // No other call is made on the link here, so the wait counts on receive to take in the relay's
  // answers too. Elsewhere in these tests state 2 is a granted allocation and 3 a refused login.
  for (int i = 0; i < 3000 && link.state->relay_state == 1; ++i) {
    link.receive(into);
    pause_ms(1);
  }
}

// Returns the link however the login ended, even still asking after the wait, because a refusal is
// the wanted result in one test. Callers check relay_state themselves.
std::unique_ptr<vfnet::RoomLink> open_link(const std::string& server, const char* user,
                                           const char* password, bool relay_only = true) {
  auto link = std::make_unique<vfnet::RoomLink>();
  link->state->allow_loopback = true;
  std::string error;
  EXPECT_TRUE(link->open_port(error)) << error;
  link->state->relay_only = relay_only;
  link->set_stun_server(server);
  link->set_relay(server, user, password);
  wait_relay(*link);
  return link;
}

TEST_F(Turn, IntegrityOfTheRelaysOwnAnswers) {
  int fd = open_loopback_udp();
  // Sends once, without retransmitting, then polls about two seconds for one datagram. Whatever
  // arrives first counts as the answer, so requests must go one at a time. An empty key sends the
  // message unsigned.
  auto ask = [&](vfnet::StunMessage m, const std::vector<uint8_t>& key, Datagram& answer) {
    send_text(fd, server, m.encode(key));
    for (int i = 0; i < 2000; ++i) {
      if (read_datagram(fd, answer))
        return true;
      pause_ms(1);
    }
    return false;
  };
  vfnet::StunMessage allocate;
  allocate.type = vfnet::kAllocateRequest;
  allocate.id = vfnet::random_id();
  // 17 is the IP protocol number of UDP; the three bytes after it are reserved.
  allocate.add(vfnet::kRequestedTransport, std::vector<uint8_t>{17, 0, 0, 0});
  Datagram d;
  ASSERT_TRUE(ask(allocate, {}, d));
  vfnet::StunMessage m;
  ASSERT_TRUE(vfnet::StunMessage::decode(d.bytes.data(), d.bytes.size(), m));
  EXPECT_EQ(m.type, vfnet::kAllocateError);
  EXPECT_EQ(m.error_code(), 401);
  EXPECT_EQ(m.text(vfnet::kRealm), "quorvane.test");
  std::string nonce = m.text(vfnet::kNonce);
  ASSERT_FALSE(nonce.empty());
  EXPECT_TRUE(vfnet::stun_fingerprint_ok(d.bytes.data(), d.bytes.size(), m));

  auto key = vfnet::stun_long_term_key("alice", "quorvane.test", "secret1");
  // The signed request is a new transaction and needs its own id. The message still holds the
  // requested transport from the first try, so only the login attributes are added, with the nonce
  // the 401 answer supplied.
  allocate.id = vfnet::random_id();
  allocate.add(vfnet::kUsername, std::string("alice"));
  allocate.add(vfnet::kRealm, std::string("quorvane.test"));
  allocate.add(vfnet::kNonce, nonce);
  ASSERT_TRUE(ask(allocate, key, d));
  ASSERT_TRUE(vfnet::StunMessage::decode(d.bytes.data(), d.bytes.size(), m));
  ASSERT_EQ(m.type, vfnet::kAllocateSuccess) << m.error_code();
  // The relay signs, then adds FINGERPRINT after MESSAGE-INTEGRITY: the MAC
  // covers the bytes before it with the length as if it ended the message.
  ASSERT_GE(m.attributes.size(), 2u);
  EXPECT_EQ(m.attributes[m.attributes.size() - 2].type, vfnet::kMessageIntegrity);
  EXPECT_EQ(m.attributes.back().type, vfnet::kFingerprint);
  EXPECT_TRUE(vfnet::stun_integrity_ok(d.bytes.data(), d.bytes.size(), m, key));
  EXPECT_TRUE(vfnet::stun_fingerprint_ok(d.bytes.data(), d.bytes.size(), m));
  // One changed character in the password gives another key, and the same bytes must now fail.
  // This shows that the check above does depend on the key.
  auto wrong = vfnet::stun_long_term_key("alice", "quorvane.test", "secret2");
  EXPECT_FALSE(vfnet::stun_integrity_ok(d.bytes.data(), d.bytes.size(), m, wrong));
  vfnet::StunAddress relayed;
  EXPECT_TRUE(m.address(vfnet::kXorRelayedAddress, relayed));
  EXPECT_EQ(relayed.text().rfind("127.0.0.1:", 0), 0u);

  // A Refresh with lifetime 0 deletes the allocation. It must leave from the same socket, since
  // the relay knows an allocation by its client address and port.
  vfnet::StunMessage release;
  release.type = vfnet::kRefreshRequest;
  release.id = vfnet::random_id();
  release.add_u32(vfnet::kLifetime, 0);
  release.add(vfnet::kUsername, std::string("alice"));
  release.add(vfnet::kRealm, std::string("quorvane.test"));
  release.add(vfnet::kNonce, nonce);
  ASSERT_TRUE(ask(release, key, d));
  ASSERT_TRUE(vfnet::StunMessage::decode(d.bytes.data(), d.bytes.size(), m));
  EXPECT_EQ(m.type, vfnet::kRefreshSuccess);
  ::close(fd);
}

TEST_F(Turn, AllocatesAndLearnsThePublicAddress) {
  auto link = open_link(server, "alice", "secret1");
  ASSERT_EQ(link->state->relay_state, 2) << link->path_text([](const std::string& a) { return a; });
  EXPECT_EQ(link->relay_text().rfind("127.0.0.1:", 0), 0u);
  // There is no NAT on loopback, so the address the relay sees is the link's own port on
  // 127.0.0.1.
  EXPECT_EQ(link->state->public_address, "127.0.0.1:" + std::to_string(link->local_port()));
  EXPECT_FALSE(link->state->relay_key.empty());
}

TEST_F(Turn, AWrongPasswordIsRefused) {
  auto link = open_link(server, "alice", "not the password");
  EXPECT_EQ(link->state->relay_state, 3);
  EXPECT_EQ(link->path_text(), "relay failed; the relay refused the login");
}

TEST_F(Turn, DestroyingTheLinkReleasesItsAllocation) {
  auto link = open_link(server, "alice", "secret1");
  ASSERT_EQ(link->state->relay_state, 2);
  sockaddr_storage relayed;
  socklen_t n;
  ASSERT_TRUE(vfnet::parse_address(link->relay_text(), false, relayed, n));
  // A connected socket hears the relay's port-unreachable once it is freed.
  int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(::connect(probe, reinterpret_cast<sockaddr*>(&relayed), n), 0);
  // coturn frees the port a moment after the Refresh of lifetime 0.
  auto refused = [&](int tries) {
    // Each try sends a byte, waits 20 ms and reads without blocking, so 10 tries take about 0.2
    // seconds and 150 about three.
    for (int i = 0; i < tries; ++i) {
      ::send(probe, "x", 1, 0);
      pause_ms(20);
      char c;
      if (::recv(probe, &c, 1, MSG_DONTWAIT) < 0 && errno == ECONNREFUSED)
        return true;
    }
    return false;
  };
  // The port has to be open while the link lives; otherwise a refusal after the reset would prove
  // nothing.
  EXPECT_FALSE(refused(10));
  link.reset();
  EXPECT_TRUE(refused(150));
  ::close(probe);
}

// The session is built from raw pointers to link and game. Members are destroyed in reverse order,
// so declaring it after them makes it go first; keep that order.
struct TurnSide {
  std::unique_ptr<vfnet::RoomLink> link;
  FakeGame game;
  std::unique_ptr<vfnet::Session> session;
  double next_due = 0;
  uint16_t word = 0;
};

TEST_F(Turn, ASessionThroughTwoAllocations) {
  TurnSide host, guest;
  host.link = open_link(server, "alice", "secret1");
  guest.link = open_link(server, "bob", "secret2");
  ASSERT_EQ(host.link->state->relay_state, 2);
  ASSERT_EQ(guest.link->state->relay_state, 2);
  // Both candidate lists are empty and the links are relay-only, so each side knows the other just
  // by its relayed address and traffic has to cross both allocations.
  guest.link->take_candidates({}, host.link->relay_text(), false);
  host.link->take_candidates({}, guest.link->relay_text(), true);
  // Let the permissions settle before the first hello.
  std::vector<unsigned char> into;
  for (int i = 0; i < 50; ++i) {
    host.link->receive(into);
    guest.link->receive(into);
    pause_ms(1);
  }
  vfnet::Session::Config config;
  vfnet::PeerIdentity id{"vf4 test", "t1", 0x1234, "P", ""};
  host.session = std::make_unique<vfnet::Session>(host.link.get(), &host.game, id, config, true,
                                                  std::vector<uint8_t>(3000, 7));
  guest.session = std::make_unique<vfnet::Session>(guest.link.get(), &guest.game, id, config,
                                                   false, std::vector<uint8_t>{});
  double now = 0;
  uint64_t turns = 0;
  // Virtual time advances 2 ms a turn, so the limit of 60000 is 30000 turns. A stalled session
  // ends the loop there and fails the frame checks below.
  while (now < 60000 && (host.session->frame < 600 || guest.session->frame < 600)) {
    now += 2;
    for (TurnSide* s : {&host, &guest}) {
      s->session->poll(now);
      if (s->session->state == 1 && now >= s->next_due) {
        // A side that is on time keeps an even pace, while a late one starts again from now
        // instead of running a burst. With a frame_ms of 16, a due time of 100 and now at 150, the
        // next is 150, not 116.
        s->next_due = std::max(now, s->next_due + config.frame_ms);
        // A small generator gives changing 9-bit input without a random source: from 0 the first
        // word is 74 or 75, depending on whether the turn is even or odd.
        s->word = uint16_t((s->word * 75 + 74 + (turns & 1)) & 0x1FF);
        step_frame(*s->session, s->word);
      }
    }
    ASSERT_NE(host.session->state, 2) << "host ended";
    ASSERT_NE(guest.session->state, 2) << "guest ended";
    // The relay is a real process and needs real time to forward datagrams. A pause of 0.2 ms
    // every 4 turns, or 8 virtual ms, lets the match run at most about 40 times faster than real
    // time.
    if (++turns % 4 == 0)
      pause_ms(0.2);
  }
  EXPECT_GE(host.session->frame, 600u);
  EXPECT_GE(guest.session->frame, 600u);
  EXPECT_TRUE(host.link->through_relay());
  EXPECT_TRUE(guest.link->through_relay());
  EXPECT_TRUE(host.link->state->target.relayed);
  // The key is "r " and the peer's relayed address, so these counts belong to the relayed path
  // alone.
  auto& c = host.link->state->counters["r " + guest.link->relay_text()];
  EXPECT_GT(c.sent, 500u);
  EXPECT_GT(c.got, 500u);
}

TEST_F(Turn, AShortLifetimeDoesNotDropTheAllocation) {
  std::string short_server = turn_address("QV_TURN_SHORT_DIR");
  ASSERT_FALSE(short_server.empty());
  auto link = open_link(short_server, "alice", "secret1");
  ASSERT_EQ(link->state->relay_state, 2);
  // The test's length follows from this value: a grant of 10 seconds means 21 seconds of traffic.
  // The bound of 60 also catches a relay running without the short lifetime.
  double granted = link->state->relay_lifetime_s;
  EXPECT_LT(granted, 60) << "the short-lifetime relay granted " << granted;
  int peer = open_loopback_udp();
  link->take_candidates({socket_text(peer)}, "", false);
  std::vector<unsigned char> into;
  int got_back = 0, got_here = 0;
  auto packet = session_packet("ping");
  std::vector<uint8_t> peer_packet(packet.begin(), packet.end());
  // Two lifetimes and a second of real time, traffic both ways through the
  // relay: without refreshes at half the granted lifetime it stops after one.
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(granted * 2000 + 1000));
  std::chrono::steady_clock::time_point last_ok;
  while (std::chrono::steady_clock::now() < end) {
    vfnet::RoomLink::Target through{socket_text(peer), true};
    link->send_to(through, packet.data(), packet.size());
    send_text(peer, link->relay_text(), peer_packet);
    pause_ms(50);
    while (link->receive(into))
      ++got_here;
    Datagram d;
    // Only datagrams that come from the relayed address count, as one sent directly would not show
    // that the allocation is alive.
    while (read_datagram(peer, d))
      if (d.from == link->relay_text()) {
        ++got_back;
        last_ok = std::chrono::steady_clock::now();
      }
  }
  EXPECT_EQ(link->state->relay_state, 2) << link->path_text([](const std::string& a) { return a; });
  EXPECT_GT(got_back, 10);
  EXPECT_GT(got_here, 10);
  // Still delivering at the end, after the granted lifetime ran out twice over.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - last_ok).count(), 0.5);
  ::close(peer);
}

} // namespace
} // namespace qv::net
