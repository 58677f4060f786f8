// Vectors that start zeroed without a write: every byte is zero, also in a
// block that reuses memory a dirty vector gave back, and a large one leaves
// its pages untouched until they are used.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/zeroed_bytes.h"

namespace {

bool all_zero(const base::ZeroedBytes& v) {
    return std::all_of(v.begin(), v.end(), [](uint8_t b) { return b == 0; });
}

TEST(ZeroedBytes, ZeroAlsoWhereADirtyVectorWas) {
    for (size_t n : {size_t(1), size_t(24), size_t(4096), size_t(100000), size_t(0x800000)}) {
        for (int round = 0; round < 3; ++round) {
            base::ZeroedBytes v(n);
            ASSERT_EQ(v.size(), n);
            ASSERT_TRUE(all_zero(v)) << n << " bytes, round " << round;
            std::fill(v.begin(), v.end(), uint8_t(0xA5));
        }
        base::ZeroedBytes grown;
        grown.resize(n);
        EXPECT_TRUE(all_zero(grown)) << n << " bytes by resize";
    }
}

TEST(ZeroedBytes, CopiesAndAssignsWriteEveryByte) {
    base::ZeroedBytes a(5000);
    a[0] = 1;
    a[4999] = 2;
    base::ZeroedBytes b = a;
    EXPECT_TRUE(b == a);
    b.assign(5000, 7);
    EXPECT_TRUE(std::all_of(b.begin(), b.end(), [](uint8_t x) { return x == 7; }));
}

TEST(ZeroedBytes, ALargeOneLeavesItsPagesUntouched) {
    const size_t n = 0x2000000;
    base::ZeroedBytes v(n);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(v.data()) + page - 1) / page * page;
    const size_t pages = (reinterpret_cast<uintptr_t>(v.data()) + n - from) / page;
    std::vector<unsigned char> in(pages);
    ASSERT_EQ(mincore(reinterpret_cast<void*>(from), pages * page, in.data()), 0);
    const size_t resident = size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
    EXPECT_EQ(resident, 0u);
    // The page written comes in (a huge page with it where the system
    // gives those), the rest stays out.
    v[n / 2] = 1;
    ASSERT_EQ(mincore(reinterpret_cast<void*>(from), pages * page, in.data()), 0);
    const size_t after = size_t(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; }));
    EXPECT_GE(after, 1u);
    EXPECT_LT(after, pages / 4);
}

}  // namespace
