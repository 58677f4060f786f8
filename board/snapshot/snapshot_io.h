#pragma once
// Internal to the board snapshot: the byte writer and reader every device's
// snapshot functions use, and those functions. Snapshots are little-endian
// and packed, with no tags or lengths between fields; the reader tests the
// remaining length before every field and, once anything has failed, reads
// nothing more, so a failed load stores nothing after the failing field.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace sh4 {
struct Cpu;
}
namespace arm7 {
struct Cpu;
}

namespace naomi2 {

class Scheduler;
class OnChip;
class Holly;
class MediaBoard;
class Maple;
class Ta;
class Aica;
struct SerialEeprom;

namespace snap {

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

// The devices' records, in snapshot order. Each loader stores every field
// right after reading it and returns false at the first failure.
void save_cpu(Writer& w, const sh4::Cpu& cpu, const Scheduler& scheduler);
bool load_cpu(Reader& r, sh4::Cpu& cpu, Scheduler& scheduler);
void save_onchip(Writer& w, const OnChip& onchip);
bool load_onchip(Reader& r, OnChip& onchip);
void save_holly(Writer& w, const Holly& holly);
bool load_holly(Reader& r, Holly& holly);
void save_media(Writer& w, const MediaBoard& media);
bool load_media(Reader& r, MediaBoard& media);
void save_maple(Writer& w, const Maple& maple);
bool load_maple(Reader& r, Maple& maple);
void save_ta(Writer& w, const Ta& ta);
bool load_ta(Reader& r, Ta& ta);
void save_arm7(Writer& w, const arm7::Cpu& arm);
bool load_arm7(Reader& r, arm7::Cpu& arm);
void save_aica(Writer& w, const Aica& aica);
bool load_aica(Reader& r, Aica& aica);
void save_serial_eeprom(Writer& w, const SerialEeprom& e);
bool load_serial_eeprom(Reader& r, SerialEeprom& e);

// Limits a load holds counts to (writers never exceed them).
inline constexpr uint64_t kMaxHollyRegisters = 16384;

}  // namespace snap

// A board identity no other board of this process, and almost surely no
// board of another process, has had: a per-process random value mixed with
// the count of boards constructed so far.
uint32_t new_board_identity();

}  // namespace naomi2
