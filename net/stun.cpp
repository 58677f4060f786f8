/*
 * Builds, parses and checks STUN messages, and converts addresses to and from text. Encoding
 * writes the header and padded attributes, then optionally an HMAC and a checksum, each covering
 * the bytes before it. Decoding records each attribute's offset, because the integrity and
 * fingerprint checks go back to the raw bytes. Those checks therefore need the same buffer that
 * the message was decoded from, and decode itself doesn't run them.
 */
#include "net/stun.h"

#include "net/digest.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>

#include <arpa/inet.h>

namespace vfnet {

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v >> 16));
    put16(out, uint16_t(v));
}

uint16_t get16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Writes the header's length field, so the message must already have its first four bytes.
void set_length(std::vector<uint8_t>& m, size_t length) {
    m[2] = uint8_t(length >> 8);
    m[3] = uint8_t(length);
}

}  // namespace

std::string StunAddress::text() const {
    char buf[80];
    if (!ipv6) {
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u:%u", address[0], address[1], address[2], address[3], port);
        return buf;
    }
    std::string s = "[";
    for (int i = 0; i < 8; ++i) {
        std::snprintf(buf, sizeof buf, i ? ":%x" : "%x", unsigned(address[2 * i] << 8 | address[2 * i + 1]));
        s += buf;
    }
    std::snprintf(buf, sizeof buf, "]:%u", port);
    return s + buf;
}

// Reads "host:port", where an IPv6 host must stand in brackets. The last colon is the separator,
// because IPv6 has colons of its own. out is reset before the host is parsed, so it is meaningful
// only when this returns true.
bool StunAddress::from_text(const std::string& text, StunAddress& out) {
    size_t colon = text.rfind(':');
    // Allows one to five digits, so the sum below can't overflow before the range check.
    if (colon == std::string::npos || colon + 1 >= text.size() || colon + 6 < text.size())
        return false;
    unsigned port = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        port = port * 10 + unsigned(text[i] - '0');
    }
    if (port < 1 || port > 65535)
        return false;
    std::string host = text.substr(0, colon);
    out = StunAddress{};
    out.port = uint16_t(port);
    if (inet_pton(AF_INET, host.c_str(), out.address.data()) == 1)
        return true;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        if (inet_pton(AF_INET6, host.c_str(), out.address.data()) == 1) {
            out.ipv6 = true;
            return true;
        }
    }
    return false;
}

void StunMessage::add(uint16_t attr, std::vector<uint8_t> value) { attributes.push_back({attr, std::move(value)}); }

void StunMessage::add(uint16_t attr, const std::string& value) {
    add(attr, std::vector<uint8_t>(value.begin(), value.end()));
}

void StunMessage::add_u32(uint16_t attr, uint32_t value) {
    std::vector<uint8_t> v;
    put32(v, value);
    add(attr, std::move(v));
}

// The port is XORed with the cookie's upper half, and the address with the cookie followed by the
// message id. The id must therefore be set before this call and not change afterwards.
void StunMessage::add_peer(const StunAddress& peer) {
    std::vector<uint8_t> v = {0, uint8_t(peer.ipv6 ? 2 : 1)};
    put16(v, peer.port ^ uint16_t(kStunCookie >> 16));
    uint8_t mask[16];
    for (int i = 0; i < 4; ++i)
        mask[i] = uint8_t(kStunCookie >> (24 - 8 * i));
    std::memcpy(mask + 4, id.data(), 12);
    for (int i = 0; i < (peer.ipv6 ? 16 : 4); ++i)
        v.push_back(peer.address[i] ^ mask[i]);
    add(kXorPeerAddress, std::move(v));
}

// Returns the first match, or null. The pointer leads into attributes, so adding another attribute
// can invalidate it.
const StunAttribute* StunMessage::find(uint16_t attr) const {
    for (auto& a : attributes)
        if (a.type == attr)
            return &a;
    return nullptr;
}

bool StunMessage::address(uint16_t attr, StunAddress& out) const {
    const StunAttribute* a = find(attr);
    // Four bytes of header and port plus four of address make 8; IPv6 needs 20.
    if (!a || a->value.size() < 8)
        return false;
    bool v6 = a->value[1] == 2;
    if (v6 && a->value.size() < 20)
        return false;
    out = StunAddress{};
    out.ipv6 = v6;
    out.port = get16(&a->value[2]);
    std::memcpy(out.address.data(), &a->value[4], v6 ? 16 : 4);
    // Every type except kMappedAddress is taken as XORed. Applying the same mask again restores
    // the value, which works only with the id the sender used.
    if (attr != kMappedAddress) {
        out.port ^= uint16_t(kStunCookie >> 16);
        for (int i = 0; i < (v6 ? 16 : 4); ++i)
            out.address[i] ^= i < 4 ? uint8_t(kStunCookie >> (24 - 8 * i)) : id[i - 4];
    }
    return true;
}

std::string StunMessage::text(uint16_t attr) const {
    const StunAttribute* a = find(attr);
    return a ? std::string(a->value.begin(), a->value.end()) : std::string();
}

// Passes over entries of the wrong size, so a later well-formed one still counts.
bool StunMessage::lifetime(uint32_t& seconds) const {
    for (auto& a : attributes)
        if (a.type == kLifetime && a.value.size() == 4) {
            seconds = uint32_t(a.value[0]) << 24 | uint32_t(a.value[1]) << 16 | uint32_t(a.value[2]) << 8 | a.value[3];
            return true;
        }
    return false;
}

int StunMessage::error_code() const {
    const StunAttribute* a = find(kErrorCode);
    if (!a || a->value.size() < 4)
        return 0;
    // The hundreds digit sits in the low three bits of the third byte, the rest in the fourth: 4
    // and 38 give 438. A missing or short attribute gives 0.
    return (a->value[2] & 7) * 100 + a->value[3];
}

std::vector<uint8_t> StunMessage::encode(const std::vector<uint8_t>& key, bool fingerprint) const {
    std::vector<uint8_t> m;
    put16(m, type);
    put16(m, 0);
    put32(m, kStunCookie);
    m.insert(m.end(), id.begin(), id.end());
    for (auto& a : attributes) {
        put16(m, a.type);
        // The length leaves out the padding: a 5-byte value is recorded as 5 but takes up 8 bytes.
        put16(m, uint16_t(a.value.size()));
        m.insert(m.end(), a.value.begin(), a.value.end());
        while (m.size() % 4)
            m.push_back(0);
    }
    if (!key.empty()) {
        // The HMAC has to cover a length that already counts its own 24 bytes, though they aren't
        // there yet. With 32 bytes so far the field says 36; after the HMAC is appended, a message
        // with a fingerprint ends up saying 44.
        set_length(m, m.size() - 20 + 24);
        auto mac = hmac_sha1(key.data(), key.size(), m.data(), m.size());
        put16(m, kMessageIntegrity);
        put16(m, 20);
        m.insert(m.end(), mac.begin(), mac.end());
    }
    // The checksum covers the length field too, so its own 8 bytes are counted before it is
    // computed.
    set_length(m, m.size() - 20 + (fingerprint ? 8 : 0));
    if (fingerprint) {
        uint32_t crc = crc32(m.data(), m.size()) ^ 0x5354554E;
        put16(m, kFingerprint);
        put16(m, 4);
        put32(m, crc);
    }
    return m;
}

// Checks only the header: top two bits clear, the cookie, and a length that matches the datagram
// exactly. The size test comes first because the later reads need 20 bytes.
bool stun_shaped(const uint8_t* data, size_t length) {
    if (length < 20 || data[0] >= 64)
        return false;
    uint32_t cookie = uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | data[7];
    size_t body = get16(data + 2);
    return cookie == kStunCookie && body % 4 == 0 && body + 20 == length;
}

bool StunMessage::decode(const uint8_t* data, size_t length, StunMessage& out) {
    if (!stun_shaped(data, length))
        return false;
    out = StunMessage{};
    out.type = get16(data);
    std::memcpy(out.id.data(), data + 8, 12);
    size_t at = 20;
    // at never passes length, so this unsigned subtraction can't wrap.
    while (length - at >= 4) {
        uint16_t type = get16(data + at);
        size_t n = get16(data + at + 2);
        if (n > length - at - 4)
            return false;
        // offsets and attributes grow together; the two checks below rely on equal indexes.
        out.offsets.push_back(at);
        out.attributes.push_back({type, std::vector<uint8_t>(data + at + 4, data + at + 4 + n)});
        at += 4 + ((n + 3) & ~size_t(3));
        if (at > length)
            at = length;
    }
    return true;
}

// Recomputes the HMAC as the sender did: over the bytes before the attribute, with the length
// field rewritten to end right after it. A message without the attribute fails.
bool stun_integrity_ok(const uint8_t* data, size_t length, const StunMessage& m, const std::vector<uint8_t>& key) {
    for (size_t i = 0; i < m.attributes.size(); ++i) {
        if (m.attributes[i].type != kMessageIntegrity)
            continue;
        size_t at = m.offsets[i];
        if (m.attributes[i].value.size() != 20 || at + 24 > length)
            return false;
        std::vector<uint8_t> head(data, data + at);
        set_length(head, at - 20 + 24);
        auto mac = hmac_sha1(key.data(), key.size(), head.data(), head.size());
        return std::memcmp(mac.data(), m.attributes[i].value.data(), 20) == 0;
    }
    return false;
}

// The fingerprint is optional, so a message that doesn't end with one passes. The length field
// already counts it, so the raw bytes can be checked unchanged.
bool stun_fingerprint_ok(const uint8_t* data, size_t length, const StunMessage& m) {
    if (m.attributes.empty() || m.attributes.back().type != kFingerprint)
        return true;
    size_t at = m.offsets.back();
    const auto& v = m.attributes.back().value;
    if (v.size() != 4 || at + 8 != length)
        return false;
    uint32_t want = uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | v[3];
    return (crc32(data, at) ^ 0x5354554E) == want;
}

// The 16-byte MD5 of "user:realm:password", the STUN long-term credential key, in the form that
// encode and stun_integrity_ok take.
std::vector<uint8_t> stun_long_term_key(const std::string& user, const std::string& realm,
                                        const std::string& password) {
    std::string s = user + ":" + realm + ":" + password;
    auto d = md5(s.data(), s.size());
    return std::vector<uint8_t>(d.begin(), d.end());
}

StunId random_id() {
    // Ids and upgrade tokens are what keep a stranger from answering for the
    // relay or the peer, so the generator gets 128 bits of the random device
    // (the clock only adds to them).
    static std::once_flag once;
    static std::mt19937_64* generator;
    // Seeding happens on the first call only. Later calls carry on from the same generator state,
    // one draw for each byte of the id.
    std::call_once(once, [] {
        std::random_device device;
        uint64_t clock = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seed{device(), device(), device(), device(), unsigned(clock), unsigned(clock >> 32)};
        generator = new std::mt19937_64(seed);
    });
    StunId id;
    for (auto& b : id)
        b = uint8_t((*generator)());
    return id;
}

}  // namespace vfnet
