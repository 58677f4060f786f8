// Floating point, bit-exact: conversions, FSCA, FIPR/FTRV rounding, square
// roots, NaN replacement, flushing with DN, FMAC's single rounding, pairs.
#include <cmath>

#include "cpu/ops_fpu.h"
#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

constexpr uint32_t NEAREST = 0x00000000;
constexpr uint32_t TOWARD_ZERO = 0x00000001;
constexpr uint32_t DN = sh4::FPSCR_DN;
constexpr uint32_t PR = sh4::FPSCR_PR;
constexpr uint32_t SZ = sh4::FPSCR_SZ;

class FpuTest : public CpuTest {
protected:
    void with_fpscr(uint32_t v) { cpu.set_fpscr(v); }
};

TEST_F(FpuTest, FtrcSaturates) {
    struct Case {
        uint32_t in, out;
    };
    const Case cases[] = {
        {0x7FC00000, 0x80000000},        // NaN
        {f2u(3.0e9f), 0x7FFFFFFF},
        {f2u(-3.0e9f), 0x80000000},
        {f2u(2147483648.0f), 0x7FFFFFFF},
        {f2u(-2147483648.0f), 0x80000000},
        {f2u(2147483520.0f), 0x7FFFFF80},
        {f2u(-1.75f), 0xFFFFFFFF},       // toward zero
        {f2u(1.75f), 1},
    };
    with_fpscr(NEAREST);
    for (const Case& c : cases) {
        cpu.fr[1] = c.in;
        run_ops({0xF13D});  // ftrc fr1,fpul
        EXPECT_EQ(cpu.fpul, c.out) << std::hex << c.in;
    }
    // Double: DR2 = -3e9.
    with_fpscr(PR);
    uint64_t d = d2u(-3.0e9);
    cpu.fr[2] = static_cast<uint32_t>(d >> 32);
    cpu.fr[3] = static_cast<uint32_t>(d);
    run_ops({0xF23D});
    EXPECT_EQ(cpu.fpul, 0x80000000u);
}

TEST_F(FpuTest, FloatRoundsUnderTheHostControl) {
    struct Case {
        uint32_t fpscr, fpul, out;
    };
    const Case cases[] = {
        {NEAREST, 16777217, 0x4B800000},
        {NEAREST, 0x7FFFFFFF, 0x4F000000},
        {TOWARD_ZERO, 0x7FFFFFFF, 0x4EFFFFFF},
        {TOWARD_ZERO, 0x80000001, 0xCEFFFFFF},
        {NEAREST, 0xFFFFFFFF, 0xBF800000},
    };
    for (const Case& c : cases) {
        with_fpscr(c.fpscr);
        cpu.fpul = c.fpul;
        run_ops({0xF12D});  // float fpul,fr1
        EXPECT_EQ(cpu.fr[1], c.out) << std::hex << c.fpul;
    }
}

TEST_F(FpuTest, FscaTable) {
    struct Case {
        uint32_t fpul, sine, cosine;
    };
    const Case cases[] = {
        {0x0000, 0x00000000, 0x3F800000},
        {0x4000, 0x3F800000, 0x80000000},   // cosine is -0.0
        {0x8000, 0x80000000, 0xBF800000},   // sine is -0.0
        {0x10000, 0x00000000, 0x3F800000},  // upper bits ignored
        {0x2000, 0x3F3504F3, 0x3F3504F3},   // sin and cos of pi / 4
        {12345, 0x3F6D0B85, f2u(sh4::fsca_table[12345 + 0x4000])},
    };
    with_fpscr(NEAREST);
    for (const Case& c : cases) {
        cpu.fpul = c.fpul;
        run_ops({0xF2FD});  // fsca fpul,dr2
        EXPECT_EQ(cpu.fr[2], c.sine) << std::hex << c.fpul;
        EXPECT_EQ(cpu.fr[3], c.cosine) << std::hex << c.fpul;
    }
    EXPECT_EQ(f2u(sh4::fsca_table[1]), 0x38C90FDBu);  // sin(2 pi / 65536) rounded to nearest
}

TEST_F(FpuTest, FiprSumsInDoubleAndRoundsOnce) {
    with_fpscr(NEAREST);
    // Products beyond single range still cancel exactly.
    const float a[4] = {1e30f, 1e30f, 0, 0}, b[4] = {1e30f, -1e30f, 0, 0};
    for (int i = 0; i < 4; ++i) {
        cpu.fr[i] = f2u(a[i]);
        cpu.fr[4 + i] = f2u(b[i]);
    }
    run_ops({0xF1ED});  // fipr fv4,fv0
    EXPECT_EQ(cpu.fr[3], 0u);
    // 2^24 + 1 + 1: stepwise single rounding would stop at 2^24.
    const float c[4] = {16777216.0f, 1, 1, 0}, d[4] = {1, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        cpu.fr[i] = f2u(c[i]);
        cpu.fr[4 + i] = f2u(d[i]);
    }
    run_ops({0xF1ED});
    EXPECT_EQ(cpu.fr[3], 0x4B800001u);
    // With PR = 1 it does nothing.
    with_fpscr(PR);
    cpu.fr[3] = 7;
    run_ops({0xF1ED});
    EXPECT_EQ(cpu.fr[3], 7u);
}

TEST_F(FpuTest, FtrvTransformsWithOneRounding) {
    with_fpscr(NEAREST);
    // XMTRX column-major: out[i] = sum_j XF[4j + i] * FV[j].
    for (int i = 0; i < 16; ++i) cpu.xf[i] = 0;
    cpu.xf[0] = f2u(16777216.0f);
    cpu.xf[4] = f2u(1.0f);
    cpu.xf[8] = f2u(1.0f);
    cpu.xf[5] = f2u(2.0f);   // out[1] = 2 * FV[1]
    cpu.xf[10] = f2u(3.0f);  // out[2] = 3 * FV[2]
    cpu.xf[15] = f2u(1e30f); // out[3] = 1e30 * 1e30: overflows to inf
    const float v[4] = {1, 1, 1, 1e30f};
    for (int i = 0; i < 4; ++i) cpu.fr[4 + i] = f2u(v[i]);
    run_ops({0xF5FD});  // ftrv xmtrx,fv4
    EXPECT_EQ(cpu.fr[4], 0x4B800001u);
    EXPECT_EQ(cpu.fr[5], f2u(2.0f));
    EXPECT_EQ(cpu.fr[6], f2u(3.0f));
    EXPECT_EQ(cpu.fr[7], 0x7F800000u);
}

TEST_F(FpuTest, SquareRootsOfNegatives) {
    with_fpscr(NEAREST);
    cpu.fr[1] = f2u(-1.0f);
    run_ops({0xF16D});  // fsqrt fr1: the host's own NaN
    EXPECT_EQ(cpu.fr[1], 0xFFC00000u);
    cpu.fr[1] = f2u(-1.0f);
    run_ops({0xF17D});  // fsrra fr1: replaced
    EXPECT_EQ(cpu.fr[1], 0x7FC00000u);
    cpu.fr[1] = f2u(4.0f);
    run_ops({0xF17D});
    EXPECT_EQ(cpu.fr[1], f2u(0.5f));
}

TEST_F(FpuTest, NanResultsAreReplaced) {
    with_fpscr(NEAREST);
    cpu.fr[1] = 0x7F800000;  // inf
    cpu.fr[2] = 0x7F800000;
    run_ops({0xF121});  // fsub fr2,fr1
    EXPECT_EQ(cpu.fr[1], 0x7FC00000u);
    with_fpscr(PR);
    cpu.fr[2] = 0x7FF00000;  // DR2 = inf
    cpu.fr[3] = 0;
    cpu.fr[4] = 0x7FF00000;  // DR4 = inf
    cpu.fr[5] = 0;
    run_ops({0xF241});  // fsub dr4,dr2
    EXPECT_EQ(cpu.fr[2], 0x7FF80000u);
    EXPECT_EQ(cpu.fr[3], 0u);
}

TEST_F(FpuTest, DenormalsFlushWithDn) {
    struct Case {
        uint32_t fpscr;
        uint32_t a, b;
        uint16_t op;
        uint32_t out;
    };
    const Case cases[] = {
        {NEAREST, 0x00000001, 0, 0xF120, 0x00000001},    // fadd keeps the denormal
        {DN, 0x00000001, 0, 0xF120, 0x00000000},         // treated as zero
        {NEAREST, f2u(1e-30f), f2u(1e-10f), 0xF122, 0x000116C2},  // fmul: a denormal
        {DN, f2u(1e-30f), f2u(1e-10f), 0xF122, 0x00000000},  // result flushed
    };
    for (const Case& c : cases) {
        with_fpscr(c.fpscr);
        cpu.fr[1] = c.a;
        cpu.fr[2] = c.b;
        run_ops({c.op});
        EXPECT_EQ(cpu.fr[1], c.out) << std::hex << c.fpscr << " " << c.op;
    }
}

TEST_F(FpuTest, FmacRoundsOnce) {
    with_fpscr(NEAREST);
    cpu.fr[0] = 0x3F800800;  // 1 + 2^-12
    cpu.fr[2] = 0x3F800800;
    cpu.fr[1] = 0xBF801000;  // -(1 + 2^-11)
    run_ops({0xF12E});  // fmac fr0,fr2,fr1
    EXPECT_EQ(cpu.fr[1], 0x33800000u);  // 2^-24; separate roundings give 0
}

// Hosts without an FMA instruction use the round-to-odd path; it must agree
// with the hardware bit for bit, in every rounding and flushing mode.
TEST_F(FpuTest, SoftwareFusedMultiplyAddMatchesTheHardware) {
    if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "no FMA on this host";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed;
    };
    for (uint32_t mode : {NEAREST, TOWARD_ZERO, DN, DN | TOWARD_ZERO}) {
        with_fpscr(mode);
        for (int i = 0; i < 20000; ++i) {
            // Exponents kept close so that the sums cancel and round often.
            uint32_t a = (next() & 0x807FFFFF) | 0x3F000000;
            uint32_t b = (next() & 0x807FFFFF) | 0x3F000000;
            uint32_t x = (next() & 0x80FFFFFF) | 0x3E800000;
            if (i % 7 == 0) x = next();  // anything, NaNs and denormals too
            float hw = sh4::ops::fused(u2f(a), u2f(b), u2f(x));
            float sw = sh4::ops::fma_soft(u2f(a), u2f(b), u2f(x));
            if (std::isnan(hw)) {
                EXPECT_TRUE(std::isnan(sw));
                continue;
            }
            ASSERT_EQ(f2u(sw), f2u(hw)) << std::hex << a << " " << b << " " << x << " mode " << mode;
        }
    }
}

TEST_F(FpuTest, ComparesAreOrdered) {
    with_fpscr(NEAREST);
    struct Case {
        uint16_t op;
        uint32_t a, b, t;
    };
    const Case cases[] = {
        {0xF124, f2u(1.0f), f2u(1.0f), 1},
        {0xF124, 0x7FC00000, 0x7FC00000, 0},
        {0xF125, f2u(2.0f), f2u(1.0f), 1},
        {0xF125, 0x7FC00000, f2u(1.0f), 0},
        {0xF125, f2u(1.0f), 0x7FC00000, 0},
    };
    for (const Case& c : cases) {
        cpu.fr[1] = c.a;
        cpu.fr[2] = c.b;
        cpu.t = 1 - c.t;
        run_ops({c.op});
        EXPECT_EQ(cpu.t, c.t) << std::hex << c.op << " " << c.a;
    }
}

TEST_F(FpuTest, DoubleConversionsOnlyWithPr) {
    with_fpscr(PR | NEAREST);
    cpu.fpul = f2u(1.5f);
    run_ops({0xF2AD});  // fcnvsd fpul,dr2
    EXPECT_EQ(cpu.fr[2], 0x3FF80000u);
    EXPECT_EQ(cpu.fr[3], 0u);
    cpu.fr[2] = 0x3FF00000;  // 1 + 2^-50 rounds to 1.0f
    cpu.fr[3] = 0x00000004;
    run_ops({0xF2BD});  // fcnvds dr2,fpul
    EXPECT_EQ(cpu.fpul, f2u(1.0f));
    with_fpscr(NEAREST);
    cpu.fpul = 5;
    run_ops({0xF2BD});
    EXPECT_EQ(cpu.fpul, 5u);
}

TEST_F(FpuTest, DoubleArithmetic) {
    with_fpscr(PR | NEAREST);
    uint64_t one = d2u(1.0), tiny = d2u(std::ldexp(1.0, -40));
    cpu.fr[2] = static_cast<uint32_t>(one >> 32);
    cpu.fr[3] = static_cast<uint32_t>(one);
    cpu.fr[4] = static_cast<uint32_t>(tiny >> 32);
    cpu.fr[5] = static_cast<uint32_t>(tiny);
    run_ops({0xF240});  // fadd dr4,dr2
    uint64_t r = (static_cast<uint64_t>(cpu.fr[2]) << 32) | cpu.fr[3];
    EXPECT_EQ(r, d2u(1.0 + std::ldexp(1.0, -40)));
    cpu.fpul = 0x80000000;
    run_ops({0xF42D});  // float fpul,dr4: exact
    r = (static_cast<uint64_t>(cpu.fr[4]) << 32) | cpu.fr[5];
    EXPECT_EQ(r, d2u(-2147483648.0));
}

TEST_F(FpuTest, SingleOnlyInstructionsIgnorePr) {
    with_fpscr(PR);
    cpu.fr[1] = 7;
    cpu.fr[0] = f2u(2.0f);
    cpu.fpul = 0x4000;
    run_ops({0xF19D, 0xF12E, 0xF0FD, 0xF17D});  // fldi1, fmac, fsca dr0, fsrra
    EXPECT_EQ(cpu.fr[1], 7u);
    EXPECT_EQ(cpu.fr[0], f2u(2.0f));
    with_fpscr(NEAREST);
    run_ops({0xF19D, 0xF08D});  // fldi1 fr1; fldi0 fr0
    EXPECT_EQ(cpu.fr[1], 0x3F800000u);
    EXPECT_EQ(cpu.fr[0], 0u);
}

TEST_F(FpuTest, SignOperations) {
    with_fpscr(NEAREST);
    cpu.fr[1] = f2u(1.0f);
    run_ops({0xF14D});  // fneg fr1
    EXPECT_EQ(cpu.fr[1], f2u(-1.0f));
    run_ops({0xF15D});  // fabs fr1
    EXPECT_EQ(cpu.fr[1], f2u(1.0f));
    with_fpscr(PR);
    cpu.fr[2] = 0xBFF00000;
    cpu.fr[3] = 0x80000000;
    run_ops({0xF35D});  // fabs dr2 (odd number: the pair's high half)
    EXPECT_EQ(cpu.fr[2], 0x3FF00000u);
    EXPECT_EQ(cpu.fr[3], 0x80000000u);
}

TEST_F(FpuTest, PairMovesWithSz) {
    with_fpscr(SZ);
    cpu.fr[2] = 0x11;
    cpu.fr[3] = 0x22;
    run_ops({0xF52C});  // fmov dr2,xd4
    EXPECT_EQ(cpu.xf[4], 0x11u);
    EXPECT_EQ(cpu.xf[5], 0x22u);
    // Memory: the word at the lower address is the even register.
    const uint32_t a = 0x8C020000;
    bus->poke32(a, 0xAAAA);
    bus->poke32(a + 4, 0xBBBB);
    cpu.r[1] = a;
    bus->logging = true;
    run_ops({0xF619});  // fmov @r1+,dr6
    EXPECT_EQ(cpu.fr[6], 0xAAAAu);
    EXPECT_EQ(cpu.fr[7], 0xBBBBu);
    EXPECT_EQ(cpu.r[1], a + 8);
    EXPECT_EQ(bus->log.back().size, 8u);
    cpu.r[2] = a + 0x18;
    run_ops({0xF25B});  // fmov xd4,@-r2: written before r2 changes
    EXPECT_EQ(cpu.r[2], a + 0x10);
    EXPECT_EQ(bus->peek32(a + 0x10), 0x11u);
    EXPECT_EQ(bus->peek32(a + 0x14), 0x22u);
    run_ops({0xF3FD});  // fschg
    EXPECT_EQ(cpu.fpscr & SZ, 0u);
    cpu.r[2] = a + 0x30;
    run_ops({0xF26B});  // fmov fr6,@-r2: 4 bytes now
    EXPECT_EQ(cpu.r[2], a + 0x2C);
}

TEST_F(FpuTest, DivisionRoundsByRm) {
    struct Case {
        uint32_t fpscr, out;
    };
    const Case cases[] = {{NEAREST, 0x3EAAAAAB}, {TOWARD_ZERO, 0x3EAAAAAA}};
    for (const Case& c : cases) {
        with_fpscr(c.fpscr);
        cpu.fr[1] = f2u(1.0f);
        cpu.fr[2] = f2u(3.0f);
        run_ops({0xF123});  // fdiv fr2,fr1
        EXPECT_EQ(cpu.fr[1], c.out) << c.fpscr;
    }
    with_fpscr(PR | TOWARD_ZERO);
    uint64_t one = d2u(1.0), three = d2u(3.0);
    cpu.fr[2] = static_cast<uint32_t>(one >> 32);
    cpu.fr[3] = static_cast<uint32_t>(one);
    cpu.fr[4] = static_cast<uint32_t>(three >> 32);
    cpu.fr[5] = static_cast<uint32_t>(three);
    run_ops({0xF243});  // fdiv dr4,dr2
    EXPECT_EQ((static_cast<uint64_t>(cpu.fr[2]) << 32) | cpu.fr[3], 0x3FD5555555555555ull);
}

TEST_F(FpuTest, IndexedMoves) {
    with_fpscr(NEAREST);
    const uint32_t a = 0x8C020000;
    bus->poke32(a + 0x10, 0x12345678);
    cpu.r[0] = 0x10;
    cpu.r[1] = a;
    cpu.r[3] = a + 0x100;
    run_ops({0xF216, 0xF327});  // fmov @(r0,r1),fr2; fmov fr2,@(r0,r3)
    EXPECT_EQ(cpu.fr[2], 0x12345678u);
    EXPECT_EQ(bus->peek32(a + 0x110), 0x12345678u);
}

TEST_F(FpuTest, FpulAndFpscrTransfers) {
    cpu.r[1] = 0x00000003 | DN | 0x0003F000;
    run_ops({0x416A});  // lds r1,fpscr: cause bits dropped
    EXPECT_EQ(cpu.fpscr, 0x00040003u);
    run_ops({0x026A});  // sts fpscr,r2
    EXPECT_EQ(cpu.r[2], 0x00040003u);
    cpu.r[3] = 0x1234;
    run_ops({0x435A, 0xF40D, 0xF41D, 0x065A});  // lds r3,fpul; fsts fpul,fr4; flds fr4,fpul; sts fpul,r6
    EXPECT_EQ(cpu.fr[4], 0x1234u);
    EXPECT_EQ(cpu.r[6], 0x1234u);
}

}  // namespace
}  // namespace qv
