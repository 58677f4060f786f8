/*
 * Opens a non-blocking UDP socket, bound to a port for a host or aimed at one numeric address for
 * a joiner, and moves datagrams through it. The flag `fixed` steers both directions: while it is
 * clear, receive accepts any sender whose datagram starts with VFNP and send answers the latest of
 * them. Once it is set, both deal only with the stored peer. open_join sets it at once, while a
 * host gets there through settle after a first accepted datagram.
 */
#include "net/link.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

namespace vfnet {

bool open_udp_socket(UdpSocket& s, std::string& error) {
    int fd = ::socket(AF_INET6, SOCK_DGRAM, 0);
    s.dual_stack = fd >= 0;
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) {
            error = std::string("Couldn't open a UDP socket: ") + std::strerror(errno);
            return false;
        }
    }
    if (s.dual_stack) {
        int off = 0;
        // Lets the one IPv6 socket also take IPv4 traffic; this has to be set before bind.
        setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    }
    int size = 262144;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    // receive reads until nothing is waiting, so a blocking socket would hang its caller on the
    // last read.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    s.socket = fd;
    return true;
}

UdpLink::UdpLink() : udp(new UdpSocket) {}

UdpLink::~UdpLink() {
    if (udp->socket >= 0)
        ::close(udp->socket);
    delete udp;
}

bool UdpLink::open_host(uint16_t port, std::string& error) {
    if (!open_udp_socket(*udp, error))
        return false;
    sockaddr_storage a{};
    socklen_t len;
    if (udp->dual_stack) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
        v6->sin6_family = AF_INET6;
        v6->sin6_addr = in6addr_any;
        v6->sin6_port = htons(port);
        len = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
        v4->sin_family = AF_INET;
        v4->sin_addr.s_addr = htonl(INADDR_ANY);
        v4->sin_port = htons(port);
        len = sizeof(sockaddr_in);
    }
    if (::bind(udp->socket, reinterpret_cast<sockaddr*>(&a), len) != 0) {
        error = std::string("Couldn't open a port: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool UdpLink::open_join(const std::string& host, uint16_t port, std::string& error) {
    in_addr v4{};
    in6_addr v6{};
    // Parsed before a socket is opened; inet_pton takes numeric addresses only, so host names end
    // in the error below.
    bool is_v4 = inet_pton(AF_INET, host.c_str(), &v4) == 1;
    if (!is_v4 && inet_pton(AF_INET6, host.c_str(), &v6) != 1) {
        error = "not a numeric address: " + host;
        return false;
    }
    if (!open_udp_socket(*udp, error))
        return false;
    udp->peer = {};
    if (is_v4 && !udp->dual_stack) {
        auto* a = reinterpret_cast<sockaddr_in*>(&udp->peer);
        a->sin_family = AF_INET;
        a->sin_addr = v4;
        a->sin_port = htons(port);
        udp->peer_length = sizeof(sockaddr_in);
    } else if (!is_v4 && !udp->dual_stack) {
        error = "an IPv6 address on an IPv4-only system";
        return false;
    } else {
        // A dual-stack socket reports IPv4 senders in their mapped form, so the
        // peer is stored that way to compare equal.
        auto* a = reinterpret_cast<sockaddr_in6*>(&udp->peer);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        if (is_v4) {
            // Bytes 0 to 9 are zero from the reset above, so two FF bytes and the four IPv4 bytes,
            // already in network order, complete the mapped address.
            a->sin6_addr.s6_addr[10] = 0xFF;
            a->sin6_addr.s6_addr[11] = 0xFF;
            std::memcpy(&a->sin6_addr.s6_addr[12], &v4, 4);
        } else {
            a->sin6_addr = v6;
        }
        udp->peer_length = sizeof(sockaddr_in6);
    }
    fixed = true;
    return true;
}

uint16_t UdpLink::local_port() const {
    sockaddr_storage a{};
    socklen_t len = sizeof a;
    if (udp->socket < 0 || getsockname(udp->socket, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    if (a.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port);
}

void UdpLink::send(const void* data, int length) {
    if (udp->socket < 0 || length < 0)
        return;
    // Until the peer is fixed, replies go to the last accepted sender; a zero length means there
    // is none yet, and the data is dropped.
    const sockaddr_storage* to = fixed ? &udp->peer : &udp->last_sender;
    uint32_t to_len = fixed ? udp->peer_length : udp->last_sender_length;
    if (to_len == 0)
        return;
    ::sendto(udp->socket, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(to), to_len);
}

namespace {

// Family, port and address; flow label and scope are not compared.
bool same_peer(const sockaddr_storage& a, const sockaddr_storage& b) {
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        auto& x = reinterpret_cast<const sockaddr_in&>(a);
        auto& y = reinterpret_cast<const sockaddr_in&>(b);
        return x.sin_port == y.sin_port && std::memcmp(&x.sin_addr, &y.sin_addr, 4) == 0;
    }
    if (a.ss_family == AF_INET6) {
        auto& x = reinterpret_cast<const sockaddr_in6&>(a);
        auto& y = reinterpret_cast<const sockaddr_in6&>(b);
        return x.sin6_port == y.sin6_port && std::memcmp(&x.sin6_addr, &y.sin6_addr, 16) == 0;
    }
    return false;
}

}  // namespace

bool UdpLink::receive(std::vector<unsigned char>& into) {
    if (udp->socket < 0)
        return false;
    unsigned char buf[2048];
    // Skipped datagrams count as attempts too, so a flood of foreign packets cannot hold the
    // caller here; what is left waits for the next call.
    for (int attempt = 0; attempt < 256; ++attempt) {
        sockaddr_storage from{};
        socklen_t from_len = sizeof from;
        ssize_t n = ::recvfrom(udp->socket, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0) {
            // These two errors do not mean the queue is empty, so reading goes on; any other, such
            // as EAGAIN when nothing is waiting, ends the call.
            if (errno == ECONNREFUSED || errno == EINTR)
                continue;
            return false;
        }
        if (fixed) {
            if (!same_peer(from, udp->peer))
                continue;
        } else {
            // The length is tested first so that memcmp sees only received bytes. The sender is
            // stored after this test, so an untagged datagram cannot redirect send.
            if (n < 4 || std::memcmp(buf, "VFNP", 4) != 0)
                continue;
            udp->last_sender = from;
            udp->last_sender_length = from_len;
        }
        into.assign(buf, buf + n);
        return true;
    }
    return false;
}

// Turns the last accepted sender into the fixed peer, after which receive compares addresses
// instead of the VFNP tag. Before a sender is known nothing changes, so it can be called again
// later.
void UdpLink::settle() {
    if (fixed || udp->last_sender_length == 0)
        return;
    udp->peer = udp->last_sender;
    udp->peer_length = udp->last_sender_length;
    fixed = true;
}

}  // namespace vfnet
