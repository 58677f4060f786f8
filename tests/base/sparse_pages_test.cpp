// Copies in which runs of zero pages take no memory: the bytes read back as
// an exact copy whatever the runs' lengths and alignments, and the whole
// host pages of a long zero run are no longer resident.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/sparse_pages.h"

namespace {

// Resident host pages of [p, p + n).
size_t resident(const uint8_t* p, size_t n) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(p) / page * page;
    const size_t pages = (reinterpret_cast<uintptr_t>(p) + n - from + page - 1) / page;
    std::vector<unsigned char> in(pages);
    if (mincore(reinterpret_cast<void*>(from), pages * page, in.data()) != 0) return pages;
    size_t count = 0;
    for (unsigned char c : in) count += c & 1;
    return count;
}

TEST(SparsePages, CopiesExactlyAndReleasesLongZeroRuns) {
    constexpr size_t kPage = 4096, kBytes = 1024 * kPage + 24;
    std::vector<uint8_t> from(kBytes, 0);
    // Data at the start, one odd byte in the middle of a page, a page that
    // is not zero only at its last byte, and the end; zero runs between.
    for (size_t i = 0; i < 3 * kPage + 100; ++i) from[i] = uint8_t(i * 13 + 1);
    from[400 * kPage + 2049] = 7;
    from[700 * kPage + kPage - 1] = 9;
    for (size_t i = kBytes - 5000; i < kBytes; ++i) from[i] = uint8_t(i);
    // The destination holds old data everywhere, as a reused snapshot does.
    std::vector<uint8_t> to(kBytes, 0xAB);
    base::copy_sparse(to, from);
    ASSERT_EQ(to.size(), from.size());
    // The long run between 4 and 399 pages is handed back (looked at before
    // anything reads it: a read maps the system's zero page).
    EXPECT_LT(resident(to.data() + 8 * kPage, 380 * kPage), 8u);
    EXPECT_TRUE(std::memcmp(to.data(), from.data(), kBytes) == 0);
    // An odd size and offset.
    std::vector<uint8_t> small(from.begin() + 3, from.begin() + 3 + 77 * kPage + 5), copy(small.size(), 1);
    base::copy_sparse(copy.data(), small.data(), small.size());
    EXPECT_EQ(copy, small);
    // Clearing: all zero, the whole pages inside handed back.
    base::clear_sparse(to.data(), to.size());
    EXPECT_LT(resident(to.data() + kPage, 1000 * kPage), 8u);
    EXPECT_EQ(std::count(to.begin(), to.end(), 0), std::ptrdiff_t(kBytes));
    std::vector<uint8_t> empty_to(5, 1);
    base::copy_sparse(empty_to, std::vector<uint8_t>{});
    EXPECT_TRUE(empty_to.empty());
}

// A copy of a sparse image: the bytes are the same, the source's handed-back
// pages are not read (still not resident), the destination's whole pages in
// a long run are handed back as well, and it has the source's room to grow.
TEST(SparsePages, ACopyOfASparseImageLeavesItsHolesUnread) {
    constexpr size_t kPage = 4096, kBytes = 600 * kPage + 77;
    std::vector<uint8_t> data(kBytes, 0);
    for (size_t i = 0; i < 2 * kPage + 9; ++i) data[i] = uint8_t(i * 7 + 3);
    data[300 * kPage + 5] = 1;
    for (size_t i = kBytes - 3000; i < kBytes; ++i) data[i] = uint8_t(i);
    std::vector<uint8_t> image(kBytes, 0x5A);
    image.reserve(kBytes + 9 * kPage);  // room to grow, as a snapshot keeps
    base::copy_sparse(image, data);
    const auto* aligned = reinterpret_cast<const uint8_t*>((reinterpret_cast<uintptr_t>(image.data()) + kPage - 1) / kPage * kPage);
    uint8_t flag = 0;
    if (!base::unbacked_pages(aligned + 10 * kPage, 1, &flag))
        GTEST_SKIP() << "the system does not say which pages are backed";
    const size_t image_resident = resident(image.data(), kBytes);
    ASSERT_LT(image_resident, 40u);
    // Destinations with old data as a kept slot holds, longer, and fresh.
    for (size_t old_size : {kBytes, kBytes + 5000, size_t(0)}) {
        std::vector<uint8_t> to(old_size, 0xC3);
        base::copy_keeping_holes(to, image);
        EXPECT_EQ(resident(image.data(), kBytes), image_resident) << old_size;
        ASSERT_EQ(to.size(), kBytes) << old_size;
        EXPECT_GE(to.capacity(), image.capacity()) << old_size;  // saving into it later does not move it
        EXPECT_LT(resident(to.data() + 8 * kPage, 280 * kPage), 8u) << old_size;
        EXPECT_TRUE(std::memcmp(to.data(), data.data(), kBytes) == 0) << old_size;
    }
    // Short and empty sources.
    std::vector<uint8_t> small(data.begin(), data.begin() + 100), copy(3, 9);
    base::copy_keeping_holes(copy, small);
    EXPECT_EQ(copy, small);
    base::copy_keeping_holes(copy, std::vector<uint8_t>{});
    EXPECT_TRUE(copy.empty());
}

}  // namespace
