// The upgrade request and answer of the lobby's WebSocket.
#include "net/http/upgrade.h"

#include <cctype>

#include "base/sha1.h"

namespace vfnet::http {

bool split_address(const std::string& url, SocketAddress& out) {
    std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return false;
    out.secure = url.rfind("https://", 0) == 0;
    std::size_t host = scheme + 3;
    std::size_t slash = url.find('/', host);
    out.host = url.substr(host, slash == std::string::npos ? std::string::npos : slash - host);
    out.path = slash == std::string::npos ? "/" : url.substr(slash);
    return true;
}

std::mt19937 make_mask_generator() {
    std::random_device device;
    // Eight 32-bit draws give 256 bits of seed, which seed_seq spreads over the generator's much
    // larger state.
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937(seed);
}

// Takes three bytes at a time as one 24-bit number and writes four digits of six bits. Missing
// bytes count as zero and their digits become "=": the single byte 0x4D gives 19, 16 and two pads,
// "TQ==". No input gives an empty text.
std::string base64(const unsigned char* p, std::size_t n) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (i + 1 < n)
            v |= std::uint32_t(p[i + 1]) << 8;
        if (i + 2 < n)
            v |= p[i + 2];
        out += digits[v >> 18 & 63];
        out += digits[v >> 12 & 63];
        out += i + 1 < n ? digits[v >> 6 & 63] : '=';
        out += i + 2 < n ? digits[v & 63] : '=';
    }
    return out;
}

// 16 bytes are five full groups and one byte over, so the key has 24 characters and ends in "==".
std::string make_key(std::mt19937& rng) {
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng() & 0xFF);
    return base64(bytes, sizeof bytes);
}

std::string accept_for(std::string_view key) {
    static const char guid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    // The hash runs over the key's Base64 text as sent, not over the 16 bytes behind it.
    Sha1 sha;
    sha.update(key.data(), key.size());
    // The fixed GUID of RFC 6455; the 1 taken off leaves out the terminating zero, which would
    // change the digest.
    sha.update(guid, sizeof guid - 1);
    unsigned char digest[20];
    sha.final(digest);
    return base64(digest, sizeof digest);
}

std::string upgrade_request(const SocketAddress& a, const std::string& key) {
    return "GET " + a.path + " HTTP/1.1\r\n" + "Host: " + a.host + "\r\n" +
           "Upgrade: websocket\r\n"
           "Connection: Upgrade\r\n"
           "Sec-WebSocket-Key: " +
           key + "\r\n" +
           "Sec-WebSocket-Version: 13\r\n"
           "User-Agent: Quorvane\r\n"
           "\r\n";
}

int answer_status(std::string_view header) {
    // 13 is the 9 characters of the prefix, three digits and one character after them.
    if (header.size() < 13 || header.substr(0, 9) != "HTTP/1.1 ")
        return 0;
    int status = 0;
    // The bound lets a sixth digit in but no seventh, so a long run of digits cannot overflow the
    // int. "101 " goes 1, 10, 101 and stops at the space.
    for (std::size_t i = 9; i < header.size() && std::isdigit(static_cast<unsigned char>(header[i])) && status < 100000;
         ++i)
        status = status * 10 + (header[i] - '0');
    return status;
}

bool accepts_key(std::string_view header, std::string_view key) {
    static const std::string_view name = "sec-websocket-accept:";
    std::string expected = accept_for(key);
    // Starting at the first line break skips the status line.
    std::size_t at = header.find("\r\n");
    while (at != std::string_view::npos && at + 2 < header.size()) {
        std::size_t start = at + 2;
        std::size_t end = header.find("\r\n", start);
        std::string_view line = header.substr(start, end == std::string_view::npos ? end : end - start);
        // Moved on before the continues below, which would otherwise look at the same line
        // forever.
        at = end;
        if (line.size() < name.size())
            continue;
        bool same = true;
        // Header names ignore case; name is lower-case already, so only the line's side is
        // converted.
        for (std::size_t i = 0; i < name.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(line[i])) == name[i];
        if (!same)
            continue;
        std::string_view value = line.substr(name.size());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        // The first such header decides, and its value is compared with case, since case matters
        // in Base64.
        return value == expected;
    }
    return false;
}

}  // namespace vfnet::http
