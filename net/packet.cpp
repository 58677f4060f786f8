#include "net/packet.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

#include "base/sparse_pages.h"

namespace vfnet {

Bytes packet_header(int type, uint64_t session_id) {
    Bytes b;
    b.reserve(64);
    put_u32(b, packet_magic);
    put_u8(b, uint8_t(type));
    put_u64(b, session_id);
    return b;
}

void put_u8(Bytes& b, uint8_t v) { b.push_back(v); }

void put_u16(Bytes& b, uint16_t v) {
    uint8_t t[2];
    naomi2::store_le16(t, v);
    b.insert(b.end(), t, t + 2);
}

void put_u32(Bytes& b, uint32_t v) {
    uint8_t t[4];
    naomi2::store_le32(t, v);
    b.insert(b.end(), t, t + 4);
}

void put_u64(Bytes& b, uint64_t v) {
    put_u32(b, uint32_t(v));
    put_u32(b, uint32_t(v >> 32));
}

void put_text8(Bytes& b, const std::string& text) {
    size_t n = std::min<size_t>(text.size(), 255);
    b.push_back(uint8_t(n));
    b.insert(b.end(), text.begin(), text.begin() + ptrdiff_t(n));
}

void put_long_text(Bytes& b, const std::string& text) {
    put_text8(b, text);
    if (text.size() < 256)
        return;
    size_t m = std::min<size_t>(text.size() - 255, 65535);
    put_u16(b, uint16_t(m));
    b.insert(b.end(), text.begin() + 255, text.begin() + 255 + ptrdiff_t(m));
}

uint32_t Reader::read_u32() {
    if (!need(4))
        return 0;
    const uint32_t v = naomi2::load_le32(p);
    p += 4;
    return v;
}

uint64_t Reader::read_u64() {
    uint64_t lo = read_u32();
    uint64_t hi = read_u32();
    return ok ? lo | hi << 32 : 0;
}

std::string Reader::read_text8() {
    size_t n = read_u8();
    if (!need(n))
        return {};
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
}

std::string Reader::read_long_text() {
    std::string s = read_text8();
    if (!ok || s.size() != 255 || size_t(end - p) < 2)
        return s;
    size_t m = read_u16();
    if (!need(m))
        return {};
    s.append(reinterpret_cast<const char*>(p), m);
    p += m;
    return s;
}

namespace {

std::string printable(const std::string& text, size_t most) {
    std::string out;
    for (unsigned char c : text) {
        if (out.size() >= most)
            break;
        if (c >= 32 && c <= 126)
            out.push_back(char(c));
    }
    return out;
}

}  // namespace

std::string clean_name(const std::string& text) { return printable(text, 10); }

std::string clean_identity(const std::string& text) { return printable(text, 900); }

std::string version_label(const std::string& text) {
    std::string out;
    for (char c : printable(text, 40))
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == '_')
            out.push_back(c);
    return out.empty() ? "another version" : out;
}

// Four scalar chains, one per lane. Each lane keeps its last product y and
// takes the shift of the step before together with the next word:
// (y ^ (y >> 29)) ^ w == (y ^ w) ^ (y >> 29), so the shift and the word's xor
// run side by side and a step's chain is one shift, one xor and the multiply. The compiler
// must not turn the lanes into vectors: without a 64-bit vector multiply the
// emulated one is twice as slow as four imuls.
namespace {

constexpr uint64_t kLane = 0xFF51AFD7ED558CCDull;

// One load a word, not eight byte loads and shifts: the hash runs over
// a quarter of a 92 MB snapshot each frame.
inline uint64_t le64(const unsigned char* q) {
    uint64_t v;
    std::memcpy(&v, q, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

// The lanes' start; the first block of a state of at least 32 bytes is
// taken here.
inline void lanes_begin(StateHashRun& r, const unsigned char* p, size_t length) {
    r.a = uint64_t(length) ^ 0x9E3779B97F4A7C15ull;
    r.b = 0xC2B2AE3D27D4EB4Full;
    r.c = 0x165667B19E3779F9ull;
    r.d = 0x27D4EB2F165667C5ull;
    r.off = 0;
    if (length >= 32) {
        r.a = (r.a ^ le64(p)) * kLane;
        r.b = (r.b ^ le64(p + 8)) * kLane;
        r.c = (r.c ^ le64(p + 16)) * kLane;
        r.d = (r.d ^ le64(p + 24)) * kLane;
        r.off = 32;
    }
    r.begun = true;
}

// The whole blocks from r.off up to limit (at most the length).
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
inline void
lanes_run(StateHashRun& r, const unsigned char* p, size_t limit) {
    // The empty asm keeps y ^ w whole, so the compiler cannot fold it back
    // into the longer chain ((y >> 29) ^ w) ^ y.
    auto step = [](uint64_t y, uint64_t w) {
        uint64_t t = y ^ w;
#if defined(__GNUC__)
        asm("" : "+r"(t));
#endif
        return (t ^ (y >> 29)) * kLane;
    };
    uint64_t a = r.a, b = r.b, c = r.c, d = r.d;
    size_t off = r.off;
    for (; off + 32 <= limit; off += 32) {
        a = step(a, le64(p + off));
        b = step(b, le64(p + off + 8));
        c = step(c, le64(p + off + 16));
        d = step(d, le64(p + off + 24));
    }
    r.a = a, r.b = b, r.c = c, r.d = d;
    r.off = off;
}

// The same as lanes_run over zero bytes, without reading them.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
inline void
lanes_zero(StateHashRun& r, size_t limit) {
    auto step = [](uint64_t y) {
        uint64_t t = y;
#if defined(__GNUC__)
        asm("" : "+r"(t));
#endif
        return (t ^ (y >> 29)) * kLane;
    };
    uint64_t a = r.a, b = r.b, c = r.c, d = r.d;
    size_t off = r.off;
    for (; off + 32 <= limit; off += 32) {
        a = step(a);
        b = step(b);
        c = step(c);
        d = step(d);
    }
    r.a = a, r.b = b, r.c = c, r.d = d;
    r.off = off;
}

inline uint64_t lanes_end(const StateHashRun& r, const unsigned char* p, size_t length) {
    uint64_t a = r.a, b = r.b, c = r.c, d = r.d;
    size_t off = r.off;
    if (length >= 32) {
        a ^= a >> 29;
        b ^= b >> 29;
        c ^= c >> 29;
        d ^= d >> 29;
    }
    uint64_t acc = a ^ (b * 3) ^ (c * 5) ^ (d * 7);
    for (; off < length; ++off)
        acc = (acc ^ p[off]) * 0x100000001B3ull;
    acc ^= acc >> 33;
    acc *= 0xC4CEB9FE1A85EC53ull;
    acc ^= acc >> 33;
    return acc;
}

}  // namespace

uint64_t state_hash(const void* data, size_t length) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    StateHashRun r;
    lanes_begin(r, p, length);
    lanes_run(r, p, length);
    return lanes_end(r, p, length);
}

bool state_hash_continue_sparse(StateHashRun& r, const void* data, size_t length, size_t upto, uint64_t& out) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (!r.begun)
        lanes_begin(r, p, length);
    const size_t limit = upto < length ? upto : length;
    const uintptr_t base_at = reinterpret_cast<uintptr_t>(p), end = base_at + limit;
    const size_t page = base::host_page_size();
    constexpr size_t kWindow = 2048;
    uint8_t unbacked[kWindow];
    while (r.off + 32 <= limit) {
        const uintptr_t first = (base_at + r.off) / page * page;
        const size_t count = std::min<size_t>(kWindow, (end - first + page - 1) / page);
        if (!base::unbacked_pages(reinterpret_cast<const void*>(first), count, unbacked)) {
            lanes_run(r, p, limit);
            break;
        }
        for (size_t i = 0; i < count && r.off + 32 <= limit;) {
            size_t j = i + 1;
            while (j < count && unbacked[j] == unbacked[i])
                ++j;
            const uintptr_t run_from = first + i * page, run_to = std::min<uintptr_t>(first + j * page, end);
            const size_t stop = size_t(run_to - base_at);
            if (unbacked[i]) {
                // A block that begins on the page before is read as it is.
                if (base_at + r.off < run_from)
                    lanes_run(r, p, std::min(r.off + 32, limit));
                lanes_zero(r, stop);
            } else {
                lanes_run(r, p, stop);
            }
            i = j;
        }
    }
    if (upto < length)
        return false;
    out = lanes_end(r, p, length);
    return true;
}

bool state_hash_continue(StateHashRun& r, const void* data, size_t length, size_t upto, uint64_t& out) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    if (!r.begun)
        lanes_begin(r, p, length);
    lanes_run(r, p, upto < length ? upto : length);
    if (upto < length)
        return false;
    out = lanes_end(r, p, length);
    return true;
}

}  // namespace vfnet
