// Address texts of the lobby-matched link, the candidate checks and the
// masked LAN candidate.
#include "net/room_link.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace vfnet {

namespace {

// Four dot-separated decimal numbers (each may exceed 255; callers check).
bool dotted4(const std::string& host, unsigned out[4]) {
    // Each part reads at most six digits, so v stays at or below 999999 and can't overflow. A
    // seventh digit is left unread and then fails the dot test or the end test. When the result is
    // false, out may be partly filled.
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at >= host.size() || host[at] != '.')
                return false;
            ++at;
        }
        size_t start = at;
        unsigned v = 0;
        while (at < host.size() && std::isdigit(static_cast<unsigned char>(host[at])) && at - start < 6)
            v = v * 10 + unsigned(host[at++] - '0');
        if (at == start)
            return false;
        out[i] = v;
    }
    return at == host.size();
}

// The decimal port after the last colon: 1 to 65535, else 0.
unsigned port_of(const std::string& text) {
    // The size test leaves room for the colon and five digits, so the sum can't overflow before
    // the range check: ":65535" passes and ":65536" gives 0. Callers read 0 as failure, so a
    // written port 0 is refused as well.
    size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size() || text.size() - colon > 6)
        return 0;
    unsigned port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return 0;
        port = port * 10 + unsigned(text[i] - '0');
    }
    return port <= 65535 ? port : 0;
}

// Wider than lan_v4 by the link-local range 169.254. This test classifies peer addresses; lan_v4
// decides what may be masked.
bool private_v4(const unsigned n[4]) {
    return n[0] == 10 || (n[0] == 172 && n[1] >= 16 && n[1] <= 31) || (n[0] == 192 && n[1] == 168) ||
           (n[0] == 169 && n[1] == 254);
}

// Expects the first octet in the top byte, as mask_lan_candidate builds it, not the network-order
// value of a sockaddr.
bool lan_v4(uint32_t ip) {
    unsigned a = ip >> 24, b = (ip >> 16) & 255;
    return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

// The running hash goes in and comes out, so calls can be chained; lan_key hashes its label and
// then the host this way. Both sides must compute identical values, so the order of XOR and
// multiply is part of the format.
uint64_t fnv1a(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr char kLanLabel[] = "QuorvaneLN";  // 10 characters, the same in every copy
constexpr char kMaskPrefix[] = "[2001:db8:5646:";

}  // namespace

// A dual-stack socket reports an IPv4 peer as a mapped IPv6 address. Writing that in the IPv4 form
// gives a peer the same text on both kinds of socket, which the string comparisons in RoomLink
// rely on.
std::string address_text(const sockaddr_storage& address) {
    char buf[INET6_ADDRSTRLEN + 16];
    if (address.ss_family == AF_INET6) {
        auto& a = reinterpret_cast<const sockaddr_in6&>(address);
        unsigned port = ntohs(a.sin6_port);
        if (IN6_IS_ADDR_V4MAPPED(&a.sin6_addr)) {
            const uint8_t* b = a.sin6_addr.s6_addr + 12;
            std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], port);
            return buf;
        }
        char host[INET6_ADDRSTRLEN] = {};
        inet_ntop(AF_INET6, &a.sin6_addr, host, sizeof host);
        std::snprintf(buf, sizeof buf, "[%s]:%u", host, port);
        return buf;
    }
    auto& a = reinterpret_cast<const sockaddr_in&>(address);
    const uint8_t* b = reinterpret_cast<const uint8_t*>(&a.sin_addr);
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", b[0], b[1], b[2], b[3], unsigned(ntohs(a.sin_port)));
    return buf;
}

// Returns the host without port or brackets. For "[::1]:80" the bracket closes at index 4, so
// three characters from index 1 are taken: "::1". Text without a colon comes back whole.
std::string host_part(const std::string& text) {
    if (!text.empty() && text[0] == '[') {
        size_t end = text.find(']');
        return text.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    size_t colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(0, colon);
}

// Fills out and length for a socket of the given kind. Rejecting port 0 first also proves the text
// isn't empty, so text[0] can be read. In the bracketed form "]:" must directly follow the host:
// for "[::1]:80" it is found at 4, which is the host size 3 plus 1. Host names are refused, since
// inet_pton reads only numeric addresses. Use length only after true.
bool parse_address(const std::string& text, bool dual_stack, sockaddr_storage& out, socklen_t& length) {
    unsigned port = port_of(text);
    if (port == 0)
        return false;
    std::string host = host_part(text);
    // The mapped form below sets only bytes 10 to 15 of the address, so the ten zero bytes before
    // them come from this clearing.
    out = {};
    in_addr v4{};
    if (text[0] != '[' && inet_pton(AF_INET, host.c_str(), &v4) == 1) {
        if (!dual_stack) {
            auto& a = reinterpret_cast<sockaddr_in&>(out);
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(port));
            a.sin_addr = v4;
            length = sizeof(sockaddr_in);
            return true;
        }
        auto& a = reinterpret_cast<sockaddr_in6&>(out);
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(uint16_t(port));
        a.sin6_addr.s6_addr[10] = 0xFF;
        a.sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(a.sin6_addr.s6_addr + 12, &v4, 4);
        length = sizeof(sockaddr_in6);
        return true;
    }
    // IPv6 only in its bracketed form, and only on a socket that carries it.
    if (!dual_stack || text[0] != '[' || text.find("]:") != host.size() + 1)
        return false;
    auto& a = reinterpret_cast<sockaddr_in6&>(out);
    if (inet_pton(AF_INET6, host.c_str(), &a.sin6_addr) != 1)
        return false;
    a.sin6_family = AF_INET6;
    a.sin6_port = htons(uint16_t(port));
    length = sizeof(sockaddr_in6);
    return true;
}

// Parsing and printing again gives different spellings of one address the same text, so later
// checks can compare strings. Both families are accepted here whatever the socket carries;
// take_candidates tests that separately. Empty means the text didn't parse.
std::string normalise_address(const std::string& text) {
    sockaddr_storage a;
    socklen_t n;
    if (!parse_address(text, true, a, n))
        return {};
    return address_text(a);
}

// Judges the range of an address, not its full syntax, so take_candidates also runs parse_address.
// IPv4 needs a first octet from 1 to 223, which leaves out multicast and above.
bool usable_candidate(const std::string& text, bool allow_loopback) {
    if (text.find(':') == std::string::npos || port_of(text) == 0)
        return false;
    std::string host = host_part(text);
    if (host.empty())
        return false;
    unsigned n[4];
    if (dotted4(host, n)) {
        if (n[0] < 1 || n[0] > 223 || n[1] > 255 || n[2] > 255 || n[3] > 255)
            return false;
        return n[0] != 127 || allow_loopback;
    }
    for (auto& c : host)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Refuses the unspecified address, multicast, and mapped IPv4, which would otherwise get past
    // the IPv4 range checks above.
    if (host == "::" || host.rfind("ff", 0) == 0 || host.rfind("::ffff:", 0) == 0)
        return false;
    if (host == "::1")
        return allow_loopback;
    return true;
}

// Ignores the port. For IPv6 the first two letters decide: fc and fd are unique local, fe takes in
// link-local. Loopback doesn't count as private.
bool is_private_address(const std::string& text) {
    std::string host = host_part(text);
    unsigned n[4];
    if (dotted4(host, n))
        return private_v4(n);
    if (host.size() < 2)
        return false;
    char a = char(std::tolower(static_cast<unsigned char>(host[0])));
    char b = char(std::tolower(static_cast<unsigned char>(host[1])));
    return a == 'f' && (b == 'c' || b == 'd' || b == 'e');
}

// Only the host enters the key, so two programs behind one public address get the same key even
// when their public ports differ. An IPv6 host keeps its brackets here, unlike in host_part.
uint64_t lan_key(const std::string& address) {
    size_t colon = address.rfind(':');
    std::string host = colon == std::string::npos ? address : address.substr(0, colon);
    uint64_t h = fnv1a(kFnvOffset, kLanLabel, 10);
    return fnv1a(h, host.data(), host.size());
}

// The bytes are laid out by shifts, low byte first, so both ends get the same check whatever their
// byte order.
uint16_t lan_check(uint32_t ip, uint16_t port) {
    uint8_t b[6] = {uint8_t(port),    uint8_t(port >> 8), uint8_t(ip),
                    uint8_t(ip >> 8), uint8_t(ip >> 16),  uint8_t(ip >> 24)};
    uint64_t h = fnv1a(kFnvOffset, b, 6);
    return uint16_t(h ^ (h >> 16) ^ (h >> 32));
}

// Returns empty unless lan is a LAN IPv4 address with a port and a public address is there to make
// the key.
std::string mask_lan_candidate(const std::string& lan, const std::string& public_address) {
    unsigned n[4];
    unsigned port = port_of(lan);
    size_t colon = lan.rfind(':');
    if (public_address.empty() || port == 0 || colon == std::string::npos || !dotted4(lan.substr(0, colon), n) ||
        n[0] > 255 || n[1] > 255 || n[2] > 255 || n[3] > 255)
        return {};
    uint32_t ip = n[0] << 24 | n[1] << 16 | n[2] << 8 | n[3];
    if (!lan_v4(ip))
        return {};
    // Address in the top 32 bits, then port, then check. Octets 192, 168, 1, 5 with port 7000 give
    // c0a80105, 1b58 and the 16-bit check, before the key is mixed in.
    uint64_t value = uint64_t(ip) << 32 | uint64_t(port) << 16 | lan_check(ip, uint16_t(port));
    uint64_t masked = value ^ lan_key(public_address);
    char buf[80];
    // Three prefix groups, four masked groups and the final 1 make eight, so the entry reads as an
    // ordinary bracketed IPv6 address with a port.
    std::snprintf(buf, sizeof buf, "%s%x:%x:%x:%x:1]:7", kMaskPrefix, unsigned(masked >> 48),
                  unsigned((masked >> 32) & 0xFFFF), unsigned((masked >> 16) & 0xFFFF), unsigned(masked & 0xFFFF));
    return buf;
}

// Reverses mask_lan_candidate with the reader's own public address, so it succeeds when both sides
// share a public host. With another key the 16-bit check nearly always fails and the result is
// empty.
std::string unmask_lan_candidate(const std::string& entry, const std::string& public_address) {
    const size_t prefix = sizeof kMaskPrefix - 1;
    if (public_address.empty() || entry.compare(0, prefix, kMaskPrefix) != 0)
        return {};
    uint64_t value = 0;
    size_t at = prefix;
    for (int g = 0; g < 4; ++g) {
        size_t start = at;
        uint32_t v = 0;
        // Groups are printed without leading zeros, so their length varies. Eight hex digits at
        // most keep v within 32 bits until the 0xFFFF test.
        while (at < entry.size() && std::isxdigit(static_cast<unsigned char>(entry[at])) && at - start < 8) {
            char c = char(std::tolower(static_cast<unsigned char>(entry[at++])));
            v = v * 16 + uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
        }
        if (at == start || v > 0xFFFF || at >= entry.size() || entry[at] != ':')
            return {};
        ++at;
        value = value << 16 | v;
    }
    if (entry.compare(at, std::string::npos, "1]:7") != 0)
        return {};
    value ^= lan_key(public_address);
    uint32_t ip = uint32_t(value >> 32);
    uint16_t port = uint16_t(value >> 16);
    // The range test matches the one used for masking, so even a check that agrees by chance can't
    // yield an address outside the LAN ranges.
    if (uint16_t(value) != lan_check(ip, port) || port == 0 || !lan_v4(ip))
        return {};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255,
                  unsigned(port));
    return buf;
}

}  // namespace vfnet
