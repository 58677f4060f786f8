#pragma once
// Session packets: the 13-byte "VFNP" header, little-endian writers, the
// bounds-checked reader, cleaning of texts from the peer, and the state hash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/byte_order.h"

namespace vfnet {

using Bytes = std::vector<unsigned char>;

inline constexpr uint32_t packet_magic = 0x504E4656;  // "VFNP"
inline constexpr size_t header_size = 13;

enum PacketType : int {
    hello = 1,
    host_answer = 2,
    refusal = 3,
    settings_chunk = 4,
    settings_ack = 5,
    ready = 6,
    start = 7,
    inputs = 8,
    bye = 9,
};

Bytes packet_header(int type, uint64_t session_id);
void put_u8(Bytes& b, uint8_t v);
void put_u16(Bytes& b, uint16_t v);
void put_u32(Bytes& b, uint32_t v);
void put_u64(Bytes& b, uint64_t v);
void put_text8(Bytes& b, const std::string& text);
void put_long_text(Bytes& b, const std::string& text);

// A cursor over one datagram. The first short read clears ok; from then on
// every read yields zero or an empty text.
struct Reader {
    const unsigned char* p = nullptr;
    const unsigned char* end = nullptr;
    bool ok = true;

    Reader(const unsigned char* data, size_t n) : p(data), end(data + n) {}

    size_t left() const { return ok ? size_t(end - p) : 0; }
    bool need(size_t n) {
        if (ok && size_t(end - p) >= n)
            return true;
        ok = false;
        return false;
    }
    uint8_t read_u8() { return need(1) ? *p++ : 0; }
    uint16_t read_u16() {
        if (!need(2))
            return 0;
        const uint16_t v = naomi2::load_le16(p);
        p += 2;
        return v;
    }
    uint32_t read_u32();
    uint64_t read_u64();
    std::string read_text8();
    std::string read_long_text();
};

std::string clean_name(const std::string& text);      // 32..126, at most 10
std::string clean_identity(const std::string& text);  // 32..126, at most 900
std::string version_label(const std::string& text);   // for refusal texts

uint64_t state_hash(const void* data, size_t length);

// The same hash taken a piece at a time, so that a large state's hash can be
// spread over several frames: each call goes on from where the run stands to
// `upto` (in bytes from data's start); once upto reaches length the result is
// in `out` and true is returned. Any sequence of calls gives state_hash's value.
struct StateHashRun {
    uint64_t a = 0, b = 0, c = 0, d = 0;
    size_t off = 0;
    bool begun = false;
};
bool state_hash_continue(StateHashRun& run, const void* data, size_t length, size_t upto, uint64_t& out);
// The same value, for data in heap memory: pages with nothing behind them
// (a snapshot's zero runs handed back) are taken as zeros without reading
// them, which would fault every one of them in.
bool state_hash_continue_sparse(StateHashRun& run, const void* data, size_t length, size_t upto, uint64_t& out);

}  // namespace vfnet
