// FIPR and FTRV as the recompiler emits them inline, against the
// interpreter, over the values where rounding and the special cases
// matter: zeros of both signs, infinities, NaNs, denormals, and large and
// small exponents, under each rounding mode with and without denormals
// flushed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "cpu/rec/rec.h"
#include "tests/cpu/rec/diff_support.h"

QV_PROGRAM(native_vector);

namespace {

using namespace rec_diff;

constexpr uint32_t kTable = 0x100000, kModes = 0x180000, kResults = 0x200000, kDone = 0x0FFFFC;

// Float bit patterns.
const uint32_t kScalars[] = {
    0x00000000, 0x80000000,              // +0, -0
    0x7F800000, 0xFF800000,              // +inf, -inf
    0x7FC00000, 0x7F800001,              // a quiet and a signalling NaN
    0x00000001, 0x807FFFFF, 0x00400000,  // denormals
    0x00800000, 0x80800000,              // the smallest normals
    0x7F7FFFFF, 0xFF7FFFFF, 0x7E800000,  // the largest, and 2^126
    0x1E3CE508, 0x3F800000, 0xBF800000,  // 1e-20, 1, -1
    0x3DCCCCCD, 0x4B800001, 0x5F000000,  // 0.1, 2^24 + 2, 2^63
};
constexpr size_t kScalarCount = sizeof kScalars / sizeof kScalars[0];

std::vector<std::array<uint32_t, 4>> vectors() {
    std::vector<std::array<uint32_t, 4>> v;
    // Each scalar beside three others, so every pair meets in some lane.
    for (size_t j = 0; j < kScalarCount; ++j)
        v.push_back({kScalars[j], kScalars[(j + 3) % kScalarCount], kScalars[(j + 7) % kScalarCount],
                     kScalars[(j + 12) % kScalarCount]});
    // Sums that cancel, overflow or round at the last bit.
    v.push_back({0x80000000, 0x80000000, 0x80000000, 0x80000000});
    v.push_back({0x7F7FFFFF, 0x7F7FFFFF, 0x7F7FFFFF, 0x7F7FFFFF});
    v.push_back({0x4B800000, 0x3F800000, 0xCB800000, 0x3F000000});
    v.push_back({0x00800000, 0x80800000, 0x00000001, 0x3F800000});
    return v;
}

void fill(naomi2::Board& b) {
    uint8_t* ram = b.system_ram.data();
    const auto v = vectors();
    const uint32_t n = uint32_t(v.size());
    std::memcpy(ram + kTable, &n, 4);
    std::memcpy(ram + kTable + 4, v.data(), v.size() * 16);
    // Round to nearest and to zero, each with denormals flushed and kept.
    const uint32_t modes[] = {0x00040000, 0x00040001, 0x00000000, 0x00000001, 0xFFFFFFFF};
    std::memcpy(ram + kModes, modes, sizeof modes);
}

TEST(NativeVector, FiprAndFtrvMatchTheInterpreterOnSpecialValues) {
    const uint32_t seeds[] = {0x0C000600, 0x0C000620};
    const sh4rec::Config config{0x0C000000, seeds, 2, nullptr, 0, 3000000000ull};
    auto interp = board_running(qv_prog_native_vector);
    auto compiled = board_running(qv_prog_native_vector);
    fill(*interp);
    fill(*compiled);
    sh4rec::Rec rec(config);
    compiled->cpu.rec = &rec;
    ASSERT_TRUE(rec.build(compiled->cpu));
    for (int field = 0; field < 8; ++field) {
        interp->cpu.run();
        compiled->cpu.run();
        expect_same_cpu(interp->cpu, compiled->cpu, field);
        if (interp->system_ram != compiled->system_ram) {
            const size_t n = vectors().size();
            for (size_t at = kResults; at < kResults + 4 * n * n * 20; at += 4)
                if (std::memcmp(&interp->system_ram[at], &compiled->system_ram[at], 4) != 0) {
                    uint32_t x, y;
                    std::memcpy(&x, &interp->system_ram[at], 4);
                    std::memcpy(&y, &compiled->system_ram[at], 4);
                    const size_t i = (at - kResults) / 20;
                    ADD_FAILURE() << "mode " << i / (n * n) << ", vectors " << i % (n * n) / n << " and " << i % n
                                  << ", result " << (at - kResults) % 20 / 4 << ": interpreted 0x" << std::hex << x
                                  << ", compiled 0x" << y;
                    break;
                }
            FAIL() << "RAM differs after field " << field;
        }
        uint32_t done;
        std::memcpy(&done, &compiled->system_ram[kDone], 4);
        if (done == 1) break;
    }
    uint32_t done;
    std::memcpy(&done, &interp->system_ram[kDone], 4);
    EXPECT_EQ(done, 1u) << "every pair ran";
    EXPECT_TRUE(rec.current.active);
    EXPECT_LT(rec.fallbacks * 4, compiled->cpu.executed) << "the vector code ran compiled";
}

}  // namespace
