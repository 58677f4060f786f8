#pragma once
// A byte vector for the board's large memories, which start all zero: its
// blocks come from calloc, whose large blocks are fresh pages the system
// zeroes when first touched, so making one writes nothing and pages never
// used cost nothing. Filling 88 MB of memories with zeros at every board's
// construction faulted every page in for nothing.
//
// New elements are left as the block holds them, so the zeros hold only in
// a new block: size such a vector once (constructor or resize of an empty
// one) and never grow it again after shrinking it; assign(n, v) and copies
// write every byte as usual.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace base {

template <class T>
struct ZeroedAllocator {
    using value_type = T;

    ZeroedAllocator() = default;
    template <class U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }

    // Value-initialisation is default-initialisation: the block's zeros
    // are the value.
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) noexcept { return true; }
};

using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

}  // namespace base
