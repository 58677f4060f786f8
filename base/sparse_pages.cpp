// Zero runs of a copy handed back to the system (see sparse_pages.h).
#include "base/sparse_pages.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace base {

namespace {

constexpr size_t kPage = 4096;
// Shorter runs are only written: releasing and faulting pages back costs
// more than a few pages hold.
constexpr size_t kLeastRelease = 64 * 1024;

size_t host_page() {
    static const size_t size = [] {
        const long s = sysconf(_SC_PAGESIZE);
        return s > 0 ? size_t(s) : kPage;
    }();
    return size;
}

bool all_zero(const uint8_t* p, size_t n) {
    uint64_t any = 0;
    for (size_t i = 0; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        any |= w;
        if ((i & 511) == 504 && any) return false;
    }
    for (size_t i = n & ~size_t{7}; i < n; ++i) any |= p[i];
    return any == 0;
}

void zeros(uint8_t* dst, size_t n) {
    const size_t page = host_page();
    const uintptr_t a = reinterpret_cast<uintptr_t>(dst), e = a + n;
    const uintptr_t from = (a + page - 1) / page * page, to = e / page * page;
    if (n < kLeastRelease || to <= from || to - from < kLeastRelease ||
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED) != 0) {
        std::memset(dst, 0, n);
        return;
    }
    std::memset(dst, 0, from - a);
    std::memset(reinterpret_cast<void*>(to), 0, e - to);
}

}  // namespace

void copy_sparse(uint8_t* dst, const uint8_t* src, size_t n) {
    size_t at = 0;
    while (at < n) {
        const size_t len = std::min(kPage, n - at);
        const bool zero = all_zero(src + at, len);
        size_t end = at + len;
        while (end < n && all_zero(src + end, std::min(kPage, n - end)) == zero) end += std::min(kPage, n - end);
        if (zero)
            zeros(dst + at, end - at);
        else
            std::memcpy(dst + at, src + at, end - at);
        at = end;
    }
}

void clear_sparse(uint8_t* dst, size_t n) { zeros(dst, n); }

size_t host_page_size() { return host_page(); }

void copy_keeping_holes(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
    if (&to == &from) return;
    // The source's room to grow too: growing later would copy every page.
    if (to.capacity() < from.capacity()) to.reserve(from.capacity());
    to.resize(from.size());
    const size_t n = from.size();
    const uint8_t* src = from.data();
    uint8_t* dst = to.data();
    const size_t page = host_page();
    const uintptr_t a = reinterpret_cast<uintptr_t>(src);
    const uintptr_t first = (a + page - 1) / page * page, last = (a + n) / page * page;
    if (n == 0 || last <= first) {
        if (n) std::memcpy(dst, src, n);
        return;
    }
    std::memcpy(dst, src, first - a);
    constexpr size_t kWindow = 2048;
    uint8_t unbacked[kWindow];
    for (uintptr_t at = first; at < last;) {
        const size_t count = std::min<size_t>(kWindow, (last - at) / page);
        if (!unbacked_pages(reinterpret_cast<const void*>(at), count, unbacked)) {
            std::memcpy(dst + (at - a), src + (at - a), last - at);
            break;
        }
        for (size_t i = 0; i < count;) {
            size_t j = i + 1;
            while (j < count && unbacked[j] == unbacked[i]) ++j;
            const size_t off = at + i * page - a, len = (j - i) * page;
            if (unbacked[i])
                zeros(dst + off, len);
            else
                std::memcpy(dst + off, src + off, len);
            i = j;
        }
        at += count * page;
    }
    std::memcpy(dst + (last - a), src + (last - a), a + n - last);
}

bool unbacked_pages(const void* first, size_t count, uint8_t* out) {
    // Opened each time: a descriptor kept open would still name the parent
    // after a fork.
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const uint64_t index = reinterpret_cast<uintptr_t>(first) / host_page();
    uint64_t entries[512];
    size_t done = 0;
    while (done < count) {
        const size_t n = std::min<size_t>(512, count - done);
        const ssize_t got = pread(fd, entries, n * 8, off_t((index + done) * 8));
        if (got != ssize_t(n * 8)) {
            close(fd);
            return false;
        }
        // Bit 63: present; bit 62: swapped out. Neither: nothing behind it.
        for (size_t i = 0; i < n; ++i) out[done + i] = (entries[i] >> 62) == 0 ? 1 : 0;
        done += n;
    }
    close(fd);
    return true;
}

void copy_sparse(std::vector<uint8_t>& to, const std::vector<uint8_t>& from) {
    if (&to == &from) return;
    to.resize(from.size());
    if (!from.empty()) copy_sparse(to.data(), from.data(), from.size());
}

}  // namespace base
