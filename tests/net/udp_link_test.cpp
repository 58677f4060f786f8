/*
 * Runs UdpLink over real loopback sockets, with Probe as the plain socket at the other end. A host
 * starts open: it takes packets with the VFNP prefix from whoever sends them and answers the
 * latest sender, until settle ties it to that one address. A joiner knows its peer from the start
 * and filters by sender instead of by prefix. Since the kernel carries the datagrams, the tests
 * poll for those they expect and sleep briefly before checking that others were refused.
 */
#include "net/link.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

// A plain socket on loopback standing in for a peer or a stranger.
struct Probe {
  int fd = -1;
  int family;
  // The port stays zero in the bound address, so the kernel picks a free one and several probes
  // can exist side by side.
  explicit Probe(int family = AF_INET) : family(family) {
    fd = ::socket(family, SOCK_DGRAM, 0);
    if (family == AF_INET) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    // Non-blocking mode keeps recv from hanging should poll report a datagram that can't be read
    // after all.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
  }
  ~Probe() { ::close(fd); }
  // Asks the kernel, as the chosen port is known nowhere else.
  uint16_t port() const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port)
                             : ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
  }
  void send_to(uint16_t port, const Bytes& b) const {
    if (family == AF_INET) {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(port);
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_port = htons(port);
      a.sin6_addr = in6addr_loopback;
      ::sendto(fd, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
  }
  // Waits up to 50 ms, so a check that nothing came costs that long. On false, out keeps its
  // former content.
  bool take(Bytes& out) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0)
      return false;
    unsigned char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // For a datagram socket 0 is a valid empty datagram, not a closed connection, so just negative
    // results count as failure.
    if (n < 0)
      return false;
    out.assign(buf, buf + n);
    return true;
  }
};

// Four prefix bytes and a short body: the smallest kind of packet these tests use to get past a
// host that isn't settled.
const Bytes vfnp{'V', 'F', 'N', 'P', 1, 2, 3};

// Creating an IPv6 socket can succeed on a machine without ::1, so the bind decides.
bool has_ipv6_loopback() {
  int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
  if (fd < 0)
    return false;
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_addr = in6addr_loopback;
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// Datagrams on loopback arrive at once, but give the kernel a moment anyway.
bool receive_soon(vfnet::UdpLink& link, Bytes& out) {
  // Up to 50 tries a millisecond apart. A quick arrival returns at once, and a missing one fails
  // the test instead of blocking it.
  for (int i = 0; i < 50; ++i) {
    if (link.receive(out))
      return true;
    usleep(1000);
  }
  return false;
}

TEST(UdpLink, HostAcceptsOnlySessionPacketsAndAnswersTheLastSender) {
  vfnet::UdpLink host;
  std::string error;
  // Port 0 lets the system choose; the probes then ask local_port() where to send.
  ASSERT_TRUE(host.open_host(0, error)) << error;
  EXPECT_TRUE(host.udp->dual_stack);
  Probe a, b;
  Bytes got;
  host.send("VFNPx", 5); // nobody accepted yet: dropped
  EXPECT_FALSE(a.take(got));

  // One packet is shorter than the prefix, and the next is long enough but differs in its first
  // byte. Neither sender address may be taken over from them.
  a.send_to(host.local_port(), {'V', 'F', 'N'});
  a.send_to(host.local_port(), {'X', 'F', 'N', 'P', 0});
  a.send_to(host.local_port(), vfnp);
  ASSERT_TRUE(receive_soon(host, got));
  EXPECT_EQ(got, vfnp); // the two before were discarded
  host.send("VFNPa", 5);
  ASSERT_TRUE(a.take(got));
  EXPECT_EQ(got.size(), 5u);

  b.send_to(host.local_port(), vfnp); // another port becomes the last sender
  ASSERT_TRUE(receive_soon(host, got));
  host.send("VFNPb", 5);
  EXPECT_TRUE(b.take(got));
  EXPECT_FALSE(a.take(got));

  // From here the address decides and the prefix no longer does: a's well-formed packet is
  // discarded, while b's empty datagram is delivered.
  host.settle();
  EXPECT_TRUE(host.fixed);
  a.send_to(host.local_port(), vfnp); // same address, another port
  b.send_to(host.local_port(), {});   // an empty datagram from the peer
  ASSERT_TRUE(receive_soon(host, got));
  EXPECT_TRUE(got.empty());
  // The earlier receive skipped a's packet on its way to b's, so the queue must now be empty.
  EXPECT_FALSE(host.receive(got));

  Bytes big(3000, 'V');
  std::memcpy(big.data(), "VFNP", 4);
  b.send_to(host.local_port(), big);
  ASSERT_TRUE(receive_soon(host, got));
  // A datagram of 3000 bytes is delivered cut to 2048, not refused.
  EXPECT_EQ(got.size(), 2048u);
}

TEST(UdpLink, JoinerStoresAnIpv4PeerMappedAndTakesOnlyIt) {
  Probe peer, stranger;
  vfnet::UdpLink link;
  std::string error;
  ASSERT_TRUE(link.open_join("127.0.0.1", peer.port(), error)) << error;
  // A dual-stack socket is an IPv6 one and reaches IPv4 peers through mapped addresses such as
  // ::ffff:127.0.0.1. Without IPv6 on the machine there is no mapping to check.
  if (link.udp->dual_stack) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&link.udp->peer);
    EXPECT_EQ(a->sin6_family, AF_INET6);
    EXPECT_TRUE(IN6_IS_ADDR_V4MAPPED(&a->sin6_addr));
    EXPECT_EQ(link.udp->peer_length, sizeof(sockaddr_in6));
  }
  link.send("VFNPhello", 9);
  Bytes got;
  ASSERT_TRUE(peer.take(got));
  uint16_t mine = 0;
  {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    getsockname(link.udp->socket, reinterpret_cast<sockaddr*>(&a), &len);
    mine = link.local_port();
  }
  // 300 from a stranger, then one from the peer: the first call gives up
  // after 256, the next goes on with the rest.
  for (int i = 0; i < 300; ++i)
    stranger.send_to(mine, vfnp);
  // Sent without the prefix on purpose: the joiner takes it for its sender, though it refused the
  // stranger's packets that had the prefix.
  peer.send_to(mine, {'o', 'k'});
  // Lets the whole burst queue up before the first receive. That call then discards 256, and the
  // second discards the other 44 before it reaches the peer's packet.
  usleep(20000);
  EXPECT_FALSE(link.receive(got));
  ASSERT_TRUE(link.receive(got));
  EXPECT_EQ(got, (Bytes{'o', 'k'}));
}

TEST(UdpLink, Ipv6Loopback) {
  if (!has_ipv6_loopback())
    GTEST_SKIP() << "no ::1 here";
  vfnet::UdpLink host, guest;
  std::string error;
  // The same host socket that serves IPv4 probes elsewhere must take an IPv6 guest here.
  ASSERT_TRUE(host.open_host(0, error)) << error;
  ASSERT_TRUE(guest.open_join("::1", host.local_port(), error)) << error;
  guest.send(vfnp.data(), int(vfnp.size()));
  Bytes got;
  ASSERT_TRUE(receive_soon(host, got));
  host.settle();
  host.send("VFNPback", 8);
  ASSERT_TRUE(receive_soon(guest, got));
  EXPECT_EQ(got.size(), 8u);
  Probe other(AF_INET6);
  other.send_to(host.local_port(), vfnp); // settled: another port is discarded
  usleep(5000);
  EXPECT_FALSE(host.receive(got));
}

// Before a successful open, each call must be harmless. settle in particular must leave fixed
// unset, since there is no peer to hold on to.
TEST(UdpLink, NoSocketDoesNothing) {
  vfnet::UdpLink link;
  Bytes got;
  link.send("VFNP", 4);
  EXPECT_FALSE(link.receive(got));
  link.settle();
  EXPECT_FALSE(link.fixed);
  std::string error;
  // Text that can't be read as an address makes the open fail with a message for the caller.
  EXPECT_FALSE(link.open_join("not an address", 7000, error));
  EXPECT_FALSE(error.empty());
}

} // namespace
