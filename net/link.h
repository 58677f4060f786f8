#pragma once
// Datagram links that carry session packets: the interface, plain UDP, the
// two test wrappers, the local address lists and their environment parsers.

#include <cstdint>
#include <string>
#include <vector>

#include <sys/socket.h>

namespace vfnet {

class Link {
public:
    virtual void send(const void* data, int length) = 0;         // 0
    virtual bool receive(std::vector<unsigned char>& into) = 0;  // 1: never blocks
    virtual void settle() = 0;                                   // 2
    virtual ~Link() = default;                                   // 3, 4
};

struct UdpSocket {
    int socket = -1;
    sockaddr_storage peer{};
    uint32_t peer_length = 0;
    sockaddr_storage last_sender{};
    uint32_t last_sender_length = 0;  // 0 while nobody has been accepted
    bool dual_stack = true;           // after opening: IPv6 that also carries IPv4
};

bool open_udp_socket(UdpSocket& s, std::string& error);

class UdpLink : public Link {
public:
    UdpSocket* udp;
    bool fixed = false;

    UdpLink();
    ~UdpLink() override;
    UdpLink(const UdpLink&) = delete;
    UdpLink& operator=(const UdpLink&) = delete;

    void send(const void* data, int length) override;
    bool receive(std::vector<unsigned char>& into) override;
    void settle() override;

    // Opens the socket and binds it to the port on every address (hosting).
    bool open_host(uint16_t port, std::string& error);
    // Opens the socket and fixes the peer at a numeric address (joining).
    bool open_join(const std::string& host, uint16_t port, std::string& error);
    uint16_t local_port() const;
};

struct LagParams {
    double delay = 0, jitter = 0, loss = 0;
    double stall_period = 0, stall_delay = 0, stall_length = 0;
};
// VF3_NET_LAG: six comma-separated numbers in the order above.
bool parse_net_lag(const char* text, LagParams& out);

class LagLink : public Link {
public:
    struct Queued {
        double due;
        std::vector<unsigned char> bytes;
    };
    Link* inner;
    double delay, jitter, loss;
    double stall_period, stall_delay, stall_length;  // s, ms, s
    double start;
    uint32_t generator = 12345;
    std::vector<Queued> queue;

    LagLink(Link* inner, double delay, double jitter, double loss, double stall_period, double stall_delay,
            double stall_length);
    LagLink(Link* inner, const LagParams& p)
        : LagLink(inner, p.delay, p.jitter, p.loss, p.stall_period, p.stall_delay, p.stall_length) {}

    void send(const void* data, int length) override;
    bool receive(std::vector<unsigned char>& into) override;
    void settle() override { inner->settle(); }
    void release_due();

private:
    double draw();
};

struct DropParams {
    double start_s = 0, length_s = 0;
    int sessions = 1;
};
// VF4_TEST_NET_DROP: start s, length s[, sessions]. False when no DropLink
// is to be made (unparsable, or a length not above 0).
bool parse_net_drop(const char* text, DropParams& out);

class DropLink : public Link {
public:
    Link* inner;
    double window_start, window_end;  // steady ms, start <= now < end

    DropLink(Link* inner, double window_start, double window_end)
        : inner(inner), window_start(window_start), window_end(window_end) {}

    void send(const void* data, int length) override;
    bool receive(std::vector<unsigned char>& into) override;
    void settle() override { inner->settle(); }

private:
    bool inside() const;
};

struct LocalAddress {
    std::string address;  // "%u.%u.%u.%u"
    std::string name;
    bool is_virtual = false;
};

struct LocalAddressLists {
    std::vector<LocalAddress> ordinary;
    std::vector<LocalAddress> link_local;  // 169.254.x.x
};

void local_addresses_clear(LocalAddressLists& lists);
void local_addresses_add(LocalAddressLists& lists, const unsigned char address[4], const std::string& name,
                         const std::string& second_name);
bool interface_looks_virtual(const std::string& name);

// The address of the interface that carries traffic to the internet, or
// empty. Tests replace the probe so that no real address is ever offered.
std::string local_ipv4();
std::string real_local_ipv4();
extern std::string (*local_ipv4_probe)();

}  // namespace vfnet
