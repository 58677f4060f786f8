// Hosting on a UDP port and joining a typed address, without the lobby.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "net/clock.h"
#include "net/link.h"
#include "online/online.h"
#include "online/online_texts.h"

namespace {

// Opens a direct match over UDP, either by hosting on a port or by joining an address the player
// typed. Hosting gathers this machine's IPv4 addresses, puts the most useful first and opens the
// link; joining splits the text into host and port, resolves the host and opens a link to the
// result. Both paths store the link in direct_link, then build the session, then set the mode, so
// a failed start returns its error text before the mode is set. Two environment variables can wrap
// a link to delay or drop packets for tests.
constexpr std::int32_t default_port = 7700;

// Up to four dot-separated unsigned numbers from the start of the text; the
// count read and where reading stopped.
int read_dotted(std::string_view t, unsigned long v[4], size_t& end) {
    size_t i = 0;
    int n = 0;
    while (n < 4) {
        size_t start = i;
        unsigned long x = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9' && i - start < 10)
            x = x * 10 + unsigned(t[i++] - '0');
        if (i == start)
            break;
        v[n++] = x;
        if (n < 4) {
            if (i >= t.size() || t[i] != '.')
                break;
            ++i;
        }
    }
    end = i;
    return n;
}

bool exact_ipv4(std::string_view t, unsigned char out[4]) {
    unsigned long v[4];
    size_t end = 0;
    if (read_dotted(t, v, end) != 4 || end != t.size())
        return false;
    for (int k = 0; k < 4; ++k) {
        if (v[k] > 255)
            return false;
        out[k] = static_cast<unsigned char>(v[k]);
    }
    return true;
}

// Decimal digits only; anything else reads as 0 (refused as a port).
std::int32_t read_port(std::string_view t) {
    std::int32_t x = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        // The cap stops a long run of digits from overflowing: the largest step is 1000000 * 10 +
        // 9, which fits in 32 bits. The capped value is still above 65535, so the caller's range
        // check refuses it. Empty text leaves 0, refused too.
        x = std::min(x * 10 + (c - '0'), 1000000);
    }
    return x;
}

// Takes the first address the system returns and ignores the others. The call blocks until the
// lookup ends.
bool system_resolver(const std::string& host, std::uint16_t port, bool dual, std::string& numeric,
                     std::uint16_t& numeric_port) {
    addrinfo hints{};
    // IPv6 results are allowed only if the socket is dual-stack; an IPv4 socket couldn't send to
    // them.
    hints.ai_family = dual ? AF_UNSPEC : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    bool ok = false;
    if (found->ai_family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(found->ai_addr);
        ok = inet_ntop(AF_INET, &a->sin_addr, text, sizeof text) != nullptr;
        // The port comes back in network byte order inside the address, so it is turned round
        // before the caller gets it.
        numeric_port = ntohs(a->sin_port);
    } else if (found->ai_family == AF_INET6) {
        auto* a = reinterpret_cast<sockaddr_in6*>(found->ai_addr);
        ok = inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text) != nullptr;
        numeric_port = ntohs(a->sin6_port);
    }
    freeaddrinfo(found);
    if (ok)
        numeric = text;
    return ok;
}

tr::line literal(std::string text) { return tr::make_line(std::move(text)); }

}  // namespace

bool is_private_ipv4(std::string_view text) {
    unsigned long v[4];
    size_t end = 0;
    if (read_dotted(text, v, end) != 4)
        return false;
    return v[0] == 10 || (v[0] == 192 && v[1] == 168) || (v[0] == 172 && v[1] >= 16 && v[1] <= 31) ||
           (v[0] == 169 && v[1] == 254);
}

// Accepts a plain host, "host:port", a bare IPv6 address, or an IPv6 address in brackets with or
// without a port. On failure why holds the text id to show, and host and port may already have
// been changed.
bool parse_join_address(std::string_view text, std::string& host, std::int32_t& port, std::int32_t& why) {
    port = default_port;
    if (!text.empty() && text[0] == '[') {
        size_t close = text.find(']');
        if (close == std::string_view::npos) {
            why = online_text::ADDR_NO_BRACKET;
            return false;
        }
        // For "[::1]:7800" the bracket closes at index 4, so the host is the three characters
        // "::1" and the port text starts at index 6.
        host = std::string(text.substr(1, close - 1));
        if (close + 2 < text.size() && text[close + 1] == ':')
            port = read_port(text.substr(close + 2));
    } else if (std::count(text.begin(), text.end(), ':') == 1) {
        size_t colon = text.find(':');
        host = std::string(text.substr(0, colon));
        port = read_port(text.substr(colon + 1));
    } else {
        host = std::string(text);
    }
    // Checked before the port, so ":99999" asks for an address first. "host:" has an empty port,
    // which reads as 0 and is refused below.
    if (host.empty()) {
        why = online_text::ADDR_TYPE_FIRST;
        return false;
    }
    if (port < 1 || port > 65535) {
        why = online_text::ADDR_BAD_PORT;
        return false;
    }
    return true;
}

// Empty text counts as this program's own version. Any other text must match that version exactly,
// or session_protocol stays as it was.
bool online_match::Runner::accept_protocol(const std::string& text) {
    const std::string& tag = text.empty() ? o.local.version : text;
    if (tag != o.local.version)
        return false;
    o.session_protocol = tag;
    return true;
}

bool online_match::Runner::host(const OnlineSettings& from, tr::line& error_out) {
    calls.start_reset(3, true, from);
    // A setting outside the range is moved to its nearest end: 80 becomes 1024.
    o.port = std::clamp(o.settings.udp_port, 1024, 65535);
    const std::string preferred = vfnet::local_ipv4();
    vfnet::LocalAddressLists lists;
    const char* lan = std::getenv("VF3_TEST_LAN");
    const bool none = lan && std::strcmp(lan, "none") == 0;
    if (lan && *lan) {
        if (!none) {
            std::string_view rest(lan);
            while (!rest.empty()) {
                size_t comma = rest.find(',');
                std::string_view item = rest.substr(0, comma);
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
                size_t eq = item.find('=');
                std::string label = eq == std::string_view::npos ? std::string() : std::string(item.substr(eq + 1));
                unsigned char a[4];
                // An item that isn't a complete IPv4 address is skipped and the rest still count.
                if (exact_ipv4(item.substr(0, eq), a))
                    vfnet::local_addresses_add(lists, a, label, "");
            }
        }
    } else {
        ifaddrs* all = nullptr;
        if (getifaddrs(&all) == 0) {
            for (ifaddrs* i = all; i; i = i->ifa_next) {
                // An interface can have no address, so the null check must come before the family
                // is read.
                if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
                    continue;
                // Interfaces that are down can't be reached, and a loopback address means nothing
                // to another machine.
                if (!(i->ifa_flags & IFF_UP) || !(i->ifa_flags & IFF_RUNNING) || (i->ifa_flags & IFF_LOOPBACK))
                    continue;
                auto* a = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
                vfnet::local_addresses_add(lists, reinterpret_cast<const unsigned char*>(&a->sin_addr),
                                           i->ifa_name ? i->ifa_name : "", "");
            }
            freeifaddrs(all);
        }
    }
    // Link-local addresses are offered only when there is no ordinary one.
    std::vector<vfnet::LocalAddress>& use = lists.ordinary.empty() ? lists.link_local : lists.ordinary;
    o.local_addresses.clear();
    for (const auto& e : use)
        o.local_addresses.push_back({e.address, e.name, e.is_virtual});
    // The preferred address stands in when the scan found nothing, except under "none", where the
    // list has to stay empty.
    if (o.local_addresses.empty() && !none && !preferred.empty())
        o.local_addresses.push_back({preferred, "", false});
    // The preferred address goes first, then real interfaces, then virtual ones. The stable sort
    // keeps the found order within a rank, and the front entry becomes host_address.
    auto rank = [&](const Online::LocalAddress& e) { return e.address == preferred ? 0 : e.is_virtual ? 2 : 1; };
    std::stable_sort(o.local_addresses.begin(), o.local_addresses.end(),
                     [&](const Online::LocalAddress& a, const Online::LocalAddress& b) { return rank(a) < rank(b); });
    o.host_address = o.local_addresses.empty() ? std::string() : o.local_addresses.front().address;
    if (!open_host_session(error_out))
        return false;
    std::string where;
    for (const auto& e : o.local_addresses) {
        if (!where.empty())
            where += ", ";
        where += e.address;
        if (!e.interface.empty())
            where += " on " + e.interface;
    }
    o.online_log("hosting on UDP port " + std::to_string(o.port) + " (" + (where.empty() ? "no network address" : where) +
               ")");
    return true;
}

// Needs o.port to be set already. On failure no link is left, since the old one is let go before
// the new one is opened.
bool online_match::Runner::open_host_session(tr::line& error_out) {
    calls.reset_room_state();
    // The old link may hold the same port, so it must go before open_host tries to bind it.
    direct_link.reset();
    auto link = std::make_unique<vfnet::UdpLink>();
    std::string why;
    if (!link->open_host(static_cast<std::uint16_t>(o.port), why)) {
        // open_host's own text begins with the socket's or the port's words.
        if (why.rfind("Couldn't open a port: ", 0) == 0)
            why = "Couldn't use port " + std::to_string(o.port) + " (another program may have it): " +
                  why.substr(std::strlen("Couldn't open a port: "));
        error_out = literal(why);
        return false;
    }
    direct_link = std::move(link);
    build_session(0);
    o.mode = online_mode::hosting;
    return true;
}

// Every failure returns before direct_link is assigned and the session built.
bool online_match::Runner::join(const OnlineSettings& from, tr::line& error_out) {
    calls.start_reset(4, false, from);
    std::string target;
    std::int32_t target_port = 0, why = 0;
    if (!parse_join_address(o.settings.address, target, target_port, why)) {
        error_out = tr::make_line(tr::text{static_cast<std::uint16_t>(why)});
        return false;
    }
    // This socket is opened just to learn whether the system gives a dual-stack one, which the
    // resolver needs to know, and is closed before the link opens its own.
    vfnet::UdpSocket probe;
    std::string failure;
    if (!vfnet::open_udp_socket(probe, failure)) {
        error_out = literal(failure);
        return false;
    }
    const bool dual = probe.dual_stack;
    ::close(probe.socket);
    std::string numeric;
    std::uint16_t numeric_port = 0;
    // A resolver set on the object takes the place of the system's. The const reference keeps the
    // temporary alive to the end of the function.
    const Online::Resolver& resolve = o.resolver ? o.resolver : Online::Resolver(system_resolver);
    auto link = std::make_unique<vfnet::UdpLink>();
    if (!resolve(target, static_cast<std::uint16_t>(target_port), dual, numeric, numeric_port) ||
        !link->open_join(numeric, numeric_port, failure)) {
        // A socket error keeps its own words. Any other failure, the lookup's included, is told as
        // the typed host not being found.
        if (failure.rfind("Couldn't open a UDP socket: ", 0) != 0)
            failure = "Couldn't find " + target + ".";
        error_out = literal(failure);
        return false;
    }
    direct_link = std::move(link);
    peer_address = target + (target_port != default_port ? ":" + std::to_string(target_port) : std::string());
    build_session(1);
    o.mode = online_mode::joining;
    o.online_log("joining " + target + ", port " + std::to_string(target_port));
    return true;
}

// Returns the outermost link, which the session should use: the drop link wraps the lag link,
// which wraps the one passed in. With neither variable set, the link comes back unchanged.
vfnet::Link* online_match::Runner::wrap_test_links(vfnet::Link* link) {
    calls.reset_room_state();
    // The drop link may point at the lag link, so it is destroyed first.
    drop_link.reset();
    lag_link.reset();
    const char* lag = std::getenv("VF3_NET_LAG");
    vfnet::LagParams p;
    if (lag && *lag) {
        // Each number left out counts as 0.
        std::sscanf(lag, "%lf,%lf,%lf,%lf,%lf,%lf", &p.delay, &p.jitter, &p.loss, &p.stall_period, &p.stall_delay,
                    &p.stall_length);
        lag_link = std::make_unique<vfnet::LagLink>(link, p);
        link = lag_link.get();
        char line[200];
        // Loss is a fraction in the variable and a percentage in the log: 0.05 prints as 5%.
        std::snprintf(line, sizeof line, "(test) packets sent %.0f ms late, jitter %.0f, %.0f%% lost; every %.0f s %.0f ms for %.1f s",
                      p.delay, p.jitter, p.loss * 100, p.stall_period, p.stall_delay, p.stall_length);
        o.online_log(line);
    }
    const char* drop = std::getenv("VF4_TEST_NET_DROP");
    if (drop && *drop) {
        double start = 0, length = 0, sessions = 1;
        std::sscanf(drop, "%lf,%lf,%lf", &start, &length, &sessions);
        // A count of -1 means the variable hasn't been used yet. Later sessions count down from
        // the stored number, so it isn't refilled.
        if (drop_sessions_left == -1)
            drop_sessions_left = static_cast<std::int32_t>(sessions);
        if (drop_sessions_left > 0 && length > 0) {
            --drop_sessions_left;
            // With "20,5,2" the packets of two sessions are dropped, each from 20 s to 25 s after
            // this call.
            const double from = vfnet::steady_ms() + start * 1000;
            drop_link = std::make_unique<vfnet::DropLink>(link, from, from + length * 1000);
            o.online_log("(test) this session's packets dropped from " + std::to_string(static_cast<long>(start)) +
                       " s for " + std::to_string(static_cast<long>(length)) + " s, each way");
            return drop_link.get();
        }
    }
    return link;
}
