#pragma once
// The byte writer and reader every snapshot record is written and read
// through. Snapshots are little-endian and packed, with no tags or lengths
// between fields; the reader tests the remaining length before every field
// and, once anything has failed, reads nothing more, so a failed load stores
// nothing after the failing field.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace naomi2::snap {

static_assert(std::endian::native == std::endian::little, "snapshots are the host's byte order");

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    template <class T>
    void value(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void u8(uint8_t v) { out_.push_back(v); }
    void flag(bool v) { out_.push_back(v ? 1 : 0); }
    void count(uint64_t n) { value(n); }

private:
    std::vector<uint8_t>& out_;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size, size_t pos = 0) : data_(data), size_(size), pos_(pos) {}

    bool ok() const { return ok_; }
    bool fail() { return ok_ = false; }
    size_t remaining() const { return size_ - pos_; }
    size_t position() const { return pos_; }

    // n bytes into dst; nothing is stored when they are not all there.
    bool bytes(void* dst, size_t n) {
        if (!ok_ || remaining() < n) return fail();
        if (n == 0) return true;
        std::memcpy(dst, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    template <class T>
    bool value(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return bytes(&v, sizeof v);
    }
    // A value that must lie in [lo, hi]; out of range fails the load and
    // leaves `v` as it was.
    template <class T>
    bool ranged(T& v, T lo, T hi) {
        T t{};
        if (!value(t)) return false;
        if (t < lo || t > hi) return fail();
        v = t;
        return true;
    }
    // A flag: 0 or 1; anything else fails the load and stores 0.
    template <class T>
    bool flag(T& f) {
        uint8_t b = 0;
        if (!value(b)) return false;
        f = static_cast<T>(b == 1);
        return b <= 1 || fail();
    }
    // n adjacent flags tested together: one out of range stores all as 0.
    template <class T>
    bool flag_group(T* f, size_t n) {
        uint8_t b[16];
        if (n > sizeof b || !bytes(b, n)) return fail();
        bool good = true;
        for (size_t i = 0; i < n; ++i) good = good && b[i] <= 1;
        for (size_t i = 0; i < n; ++i) f[i] = static_cast<T>(good && b[i] == 1);
        return good || fail();
    }
    // A 64-bit count of at most `limit`.
    bool count(uint64_t& n, uint64_t limit) {
        uint64_t t = 0;
        if (!value(t)) return false;
        if (t > limit) return fail();
        n = t;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    bool ok_ = true;
};

}  // namespace naomi2::snap
