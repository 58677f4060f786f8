#pragma once
// STUN and TURN messages over UDP: the in-memory form, encoding with
// MESSAGE-INTEGRITY (and FINGERPRINT when asked), decoding, address
// attributes and the random transaction ids.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vfnet {

constexpr uint32_t kStunCookie = 0x2112A442;

enum StunType : uint16_t {
    kBindingRequest = 0x0001,
    kBindingSuccess = 0x0101,
    kAllocateRequest = 0x0003,
    kAllocateSuccess = 0x0103,
    kAllocateError = 0x0113,
    kRefreshRequest = 0x0004,
    kRefreshSuccess = 0x0104,
    kRefreshError = 0x0114,
    kPermissionRequest = 0x0008,
    kPermissionSuccess = 0x0108,
    kPermissionError = 0x0118,
    kSendIndication = 0x0016,
    kDataIndication = 0x0017,
};

enum StunAttr : uint16_t {
    kMappedAddress = 0x0001,
    kUsername = 0x0006,
    kMessageIntegrity = 0x0008,
    kErrorCode = 0x0009,
    kLifetime = 0x000D,
    kXorPeerAddress = 0x0012,
    kData = 0x0013,
    kRealm = 0x0014,
    kNonce = 0x0015,
    kXorRelayedAddress = 0x0016,
    kRequestedTransport = 0x0019,
    kXorMappedAddress = 0x0020,
    kFingerprint = 0x8028,
};

using StunId = std::array<uint8_t, 12>;

struct StunAttribute {
    uint16_t type = 0;
    std::vector<uint8_t> value;
};

struct StunAddress {
    bool ipv6 = false;
    std::array<uint8_t, 16> address{};  // IPv4 in the first four
    uint16_t port = 0;

    std::string text() const;
    // From a numeric "a.b.c.d:port" or "[v6]:port"; false otherwise.
    static bool from_text(const std::string& text, StunAddress& out);
};

struct StunMessage {
    uint16_t type = 0;
    StunId id{};
    std::vector<StunAttribute> attributes;
    // Where each attribute began in the decoded bytes (for the integrity check).
    std::vector<size_t> offsets;

    void add(uint16_t attr, std::vector<uint8_t> value);
    void add(uint16_t attr, const std::string& value);
    void add_u32(uint16_t attr, uint32_t value);
    void add_peer(const StunAddress& peer);
    const StunAttribute* find(uint16_t attr) const;
    // The first attribute of the type as an address; false when absent or short.
    bool address(uint16_t attr, StunAddress& out) const;
    std::string text(uint16_t attr) const;
    // The first LIFETIME of exactly four bytes; false when there is none.
    bool lifetime(uint32_t& seconds) const;
    // ERROR-CODE as class * 100 + number; 0 when absent or short.
    int error_code() const;

    // Without a key no MESSAGE-INTEGRITY is added.
    std::vector<uint8_t> encode(const std::vector<uint8_t>& key = {}, bool fingerprint = false) const;
    // False for anything that is not a whole STUN message.
    static bool decode(const uint8_t* data, size_t length, StunMessage& out);
};

// At least 20 bytes, a first byte below 64, the cookie, and a length field
// that is a multiple of 4 and matches the size.
bool stun_shaped(const uint8_t* data, size_t length);

// MESSAGE-INTEGRITY of a decoded message: the MAC over the bytes before it
// with the length field set as if the message ended right after it.
bool stun_integrity_ok(const uint8_t* data, size_t length, const StunMessage& m, const std::vector<uint8_t>& key);
// FINGERPRINT, when present as the last attribute; true when absent.
bool stun_fingerprint_ok(const uint8_t* data, size_t length, const StunMessage& m);

// MD5 of user ":" realm ":" password.
std::vector<uint8_t> stun_long_term_key(const std::string& user, const std::string& realm, const std::string& password);

// Fresh random bytes from one process-wide generator seeded with 128 bits
// of the system's random device.
StunId random_id();

}  // namespace vfnet
