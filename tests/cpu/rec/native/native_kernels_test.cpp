// The cross-compiled C kernels (integer, memory and single-precision
// float) run interpreted and recompiled on two boards: both must match
// each other at every field end and the same C code run on the host.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/sh4_rec/kernels.h"
#include "board/board.h"
#include "cpu/rec/rec.h"
#include "tests/support/programs.h"

QV_PROGRAM(sh4_kernels);
extern const uint32_t qv_sh4_kernel_seeds[];
extern const size_t qv_sh4_kernel_seed_count;

namespace {

constexpr uint32_t kResults = 0x100000;  // RAM offsets, as in guest.c
// Sits one word below the results and counts finished passes, so zero means there is no result
// block to read yet.
constexpr uint32_t kDone = 0x0FFFFC;

// The image is copied to RAM offset 0, which the processor sees at 0x0C000000, so execution starts
// at offset 0x620 of the image.
std::unique_ptr<naomi2::Board> board_running() {
    auto b = std::make_unique<naomi2::Board>(std::vector<uint8_t>{0x09, 0x00, 0x09, 0x00},
                                             std::vector<uint8_t>{}, std::vector<uint8_t>{});
    b->reset();
    std::memcpy(b->system_ram.data(), qv_prog_sh4_kernels.data, qv_prog_sh4_kernels.size);
    b->cpu.pc = 0x0C000620;
    return b;
}

uint32_t word_at(const naomi2::Board& b, uint32_t off) {
    uint32_t v;
    std::memcpy(&v, b.system_ram.data() + off, 4);
    return v;
}

// The last complete pass the guest left, compared with the host's run of
// the same iteration.
void expect_host_results(const naomi2::Board& b, const char* who) {
    // Passes are numbered from 0: a count of 4 means the results are those of iteration 3. The
    // zero check also keeps `done - 1` from wrapping to 0xFFFFFFFF; when it fails, it leaves this
    // helper only and the calling test goes on.
    const uint32_t done = word_at(b, kDone);
    ASSERT_GT(done, 0u) << who;
    kernel_results guest;
    std::memcpy(&guest, b.system_ram.data() + kResults, sizeof guest);
    // The host runs just the one iteration, in memory that keeps what the previous call left,
    // while the guest has run every earlier pass. The comparison therefore holds only while a
    // pass's results don't depend on leftover memory.
    static kernel_memory memory;
    kernel_results host{};
    run_kernels(&memory, &host, done - 1);
    EXPECT_EQ(guest.iteration, host.iteration) << who;
    EXPECT_EQ(guest.integer_hash, host.integer_hash) << who;
    EXPECT_EQ(guest.divisions, host.divisions) << who;
    EXPECT_EQ(guest.crc, host.crc) << who;
    EXPECT_EQ(guest.sorted_hash, host.sorted_hash) << who;
    EXPECT_EQ(guest.copy_hash, host.copy_hash) << who;
    EXPECT_EQ(guest.bytes_hash, host.bytes_hash) << who;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guest.float_bits[i], host.float_bits[i]) << who << " float " << i;
    EXPECT_EQ(guest.float_ints[0], host.float_ints[0]) << who;
    EXPECT_EQ(guest.float_ints[1], host.float_ints[1]) << who;
}

TEST(NativeKernels, CrossCompiledCMatchesTheHostInterpretedAndRecompiled) {
    // The config keeps a bare pointer into this vector, so it is declared before the recompiler
    // and outlives it.
    std::vector<uint32_t> seeds(qv_sh4_kernel_seeds, qv_sh4_kernel_seeds + qv_sh4_kernel_seed_count);
    const sh4rec::Config config{0x0C000000, seeds.data(), seeds.size(), nullptr, 0, 3000000000ull};
    auto interp = board_running();
    auto compiled = board_running();
    sh4rec::Rec rec(config);
    compiled->cpu.rec = &rec;
    ASSERT_TRUE(rec.build(compiled->cpu));
    for (int field = 0; field < 4; ++field) {
        interp->cpu.run();
        compiled->cpu.run();
        // Compares the record from its start through `executed`, padding included. `rec` differs
        // between the boards, so it has to stay declared after that counter.
        const size_t saved = offsetof(sh4::Cpu, executed) + sizeof(uint64_t);
        ASSERT_EQ(std::memcmp(&interp->cpu, &compiled->cpu, saved), 0) << "field " << field;
        ASSERT_TRUE(interp->system_ram == compiled->system_ram) << "field " << field;
    }
    expect_host_results(*interp, "interpreted");
    expect_host_results(*compiled, "recompiled");
    EXPECT_GT(word_at(*compiled, kDone), 3u);
    EXPECT_TRUE(rec.current.active);
    // Under a quarter of the instructions may fall back: fewer than 250,000 in a million.
    EXPECT_LT(rec.fallbacks * 4, compiled->cpu.executed);
}

}  // namespace
