/*
 * Sorts IPv4 addresses into ordinary and link-local lists and finds the address this machine uses
 * towards the internet. The caller owns the lists and fills them one address at a time; unusable
 * and repeated addresses are dropped on the way in. The single-address lookup goes through a
 * replaceable function pointer that starts out at the real probe.
 */
#include "net/link.h"

#include <cctype>
#include <cstdio>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

namespace vfnet {

void local_addresses_clear(LocalAddressLists& lists) {
    lists.ordinary.clear();
    lists.link_local.clear();
}

bool interface_looks_virtual(const std::string& name) {
    std::string n;
    for (char c : name)
        n.push_back(char(std::tolower(static_cast<unsigned char>(c))));
    static const char* const contains[] = {"vethernet", "virtualbox", "vmware",  "vmnet",
                                           "docker",    "wsl",        "hyper-v", "vbox"};
    // These count only at the start of the name: "br-1a" matches, "abr-1" does not.
    static const char* const begins[] = {"virbr", "veth", "br-", "lxcbr", "lxdbr", "cni", "flannel", "podman", "utun"};
    for (const char* c : contains)
        if (n.find(c) != std::string::npos)
            return true;
    for (const char* b : begins)
        if (n.rfind(b, 0) == 0)
            return true;
    return false;
}

void local_addresses_add(LocalAddressLists& lists, const unsigned char a[4], const std::string& name,
                         const std::string& second_name) {
    // Loopback and the unset address are no use to another machine.
    if (a[0] == 127 || (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0))
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    auto& list = a[0] == 169 && a[1] == 254 ? lists.link_local : lists.ordinary;
    // For a repeated address the first entry stays, with its name and flag.
    for (const auto& e : list)
        if (e.address == text)
            return;
    list.push_back({text, name, interface_looks_virtual(name) || interface_looks_virtual(second_name)});
}

std::string real_local_ipv4() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return {};
    std::string result;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(53);
    inet_pton(AF_INET, "1.1.1.1", &to.sin_addr);  // connecting a UDP socket sends nothing
    sockaddr_in self{};
    socklen_t len = sizeof self;
    char text[INET_ADDRSTRLEN];
    // The connect makes the system pick a route and with it the local address, which getsockname
    // then reads. A failure at any step leaves result empty.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) == 0 &&
        inet_ntop(AF_INET, &self.sin_addr, text, sizeof text))
        result = text;
    ::close(fd);
    return result == "0.0.0.0" ? std::string() : result;
}

std::string (*local_ipv4_probe)() = real_local_ipv4;

// A null probe yields an empty text, the same as no address found.
std::string local_ipv4() { return local_ipv4_probe ? local_ipv4_probe() : std::string(); }

}  // namespace vfnet
