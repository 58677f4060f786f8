// The code generator layer: moves with their extensions, two-operand
// operations (shifts by a register included), rotates with their carry, compares, calls whose
// arguments name the argument registers, jumps through a register, and
// single precision, and the FPU kernels (FIPR, FTRV, FTRC, FMAC) against
// the interpreter's.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "cpu/fp_bits.h"
#include "cpu/fp_ops.h"
#include "cpu/rec/codegen.h"
#include "cpu/sh4.h"

namespace {

using namespace sh4rec::cg;

using Fn = void (*)(uint64_t* slots, uint64_t word);

// Generates a routine whose body `emit` writes into slots[] (S0) and
// runs it once with `word` (R0).
template <class Emit>
void run(uint64_t* slots, uint64_t word, Emit emit) {
    // The runtime owns the generated code and must outlive the call, so it is declared first and
    // used last. A failing ASSERT returns from this helper only: the calling test goes on and
    // checks slots that the routine never filled.
    Runtime rt;
    Compiler c(rt);
    ASSERT_TRUE(c.ok());
    // enter() has to come before the body, because the body relies on S0 and R0 already holding
    // the two arguments. The closing ret() serves bodies that simply run off their end; a body may
    // also return by itself.
    c.enter();
    emit(c);
    c.ret();
    size_t size = 0;
    void* code = c.generate(size);
    ASSERT_NE(code, nullptr);
    EXPECT_GT(size, 0u);
    // The cast fixes the calling convention: the generated entry must accept exactly the two
    // parameters of Fn, in that order.
    reinterpret_cast<Fn>(code)(slots, word);
    rt.free_code(code);
}

// Slots are 8 bytes apart, so slot(1) is byte 8 from S0. The single precision tests use raw byte
// offsets instead, two floats to a slot.
Operand slot(int i) { return mem(Reg::S0, 8 * i); }

TEST(RecCodegen, MovesExtendAsNamed) {
    uint64_t s[8] = {};
    // The low byte 0x80, the low half 0x8080 and the low word 0x80FF8080 each have their top bit
    // set, so sign and zero extension give different results at every width. The ones in the upper
    // half show whether U32 really clears it.
    run(s, 0xFFFFFFFF80FF8080ull, [](Compiler& c) {
        c.mov(Mov::S8, reg(Reg::R1), reg(Reg::R0));
        c.mov(Mov::P, slot(0), reg(Reg::R1));
        c.mov(Mov::U8, reg(Reg::R1), reg(Reg::R0));
        c.mov(Mov::P, slot(1), reg(Reg::R1));
        c.mov(Mov::S16, reg(Reg::R1), reg(Reg::R0));
        c.mov(Mov::P, slot(2), reg(Reg::R1));
        c.mov(Mov::U32, reg(Reg::R1), reg(Reg::R0));
        c.mov(Mov::P, slot(3), reg(Reg::R1));
        c.mov(Mov::S32, reg(Reg::R1), reg(Reg::R0));
        c.mov(Mov::P, slot(4), reg(Reg::R1));
        // The immediate is wider than the move, so only its low half 0x5678 may reach the slot.
        // The other bytes stay at the zero they started with.
        c.mov(Mov::U16, slot(5), imm(0x12345678));  // a narrow store writes only its bytes
        // Both operands are in memory, and slot 4 must already have been stored. Its lowest byte
        // is 0x80.
        c.mov(Mov::U8, slot(6), slot(4));
    });
    EXPECT_EQ(s[0], 0xFFFFFFFFFFFFFF80ull);
    EXPECT_EQ(s[1], 0x80u);
    EXPECT_EQ(s[2], 0xFFFFFFFFFFFF8080ull);
    EXPECT_EQ(s[3], 0x80FF8080ull);
    EXPECT_EQ(s[4], 0xFFFFFFFF80FF8080ull);
    EXPECT_EQ(s[5], 0x5678u);
    EXPECT_EQ(s[6], 0x80u);
}

TEST(RecCodegen, OperationsAndShiftsByAnyRegister) {
    uint64_t s[8] = {};
    // R0 holds 5 throughout: no operation below uses it as a destination, so each one can count on
    // it.
    run(s, 5, [](Compiler& c) {
        c.mov(Mov::P, reg(Reg::R1), imm(3));
        // The destination is also the shift count. Copying the 5 into R1 before the count has been
        // taken would lose the 3; done properly the result is 5 << 3 = 40.
        c.op(Op::SHL, Width::W32, reg(Reg::R1), reg(Reg::R0), reg(Reg::R1));  // count and result in R1
        c.mov(Mov::P, slot(0), reg(Reg::R1));
        // 0 - 5 wraps to 0xFFFFFFFB. The check compares all 64 bits, so a 32-bit store that also
        // touched the upper half of the slot would fail.
        c.op(Op::SUB, Width::W32, slot(1), imm(0), reg(Reg::R0));              // 32-bit wrap
        // The arithmetic shift keeps the sign, -5 >> 1 = -3, or 0xFFFFFFFD. The logical shift
        // after it fills with zeros, so 0xFFFFFFFB >> 28 leaves 0xF.
        c.op(Op::ASHR, Width::W32, reg(Reg::R2), slot(1), imm(1));
        c.mov(Mov::U32, slot(2), reg(Reg::R2));
        c.op(Op::LSHR, Width::W32, slot(3), slot(1), imm(28));
        // The immediate 2^32 does not fit in 32 bits, so the generator has to carry it at full
        // width; cut short, the product would be 0 instead of 5 * 2^32.
        c.op(Op::MUL, Width::W64, slot(4), reg(Reg::R0), imm(0x100000000ll));
        c.op(Op::XOR, Width::W64, slot(5), reg(Reg::R0), imm(-1));
        c.mov(Mov::P, reg(Reg::S4), imm(7));
        c.op(Op::AND, Width::W32, slot(6), reg(Reg::S4), reg(Reg::R0));
    });
    EXPECT_EQ(s[0], 40u);
    EXPECT_EQ(s[1], 0xFFFFFFFBu);
    EXPECT_EQ(s[2], 0xFFFFFFFDu);
    EXPECT_EQ(s[3], 0xFu);
    EXPECT_EQ(s[4], 0x500000000ull);
    EXPECT_EQ(s[5], ~5ull);
    EXPECT_EQ(s[6], 5u);
}

// Rotates in each operand form (in memory, in a register, into another
// register, by a register count); the carry is the bit rotated round.
TEST(RecCodegen, RotatesSetTheCarry) {
    uint64_t s[8] = {0x80000001u, 0x80000001u};
    run(s, 0x40000003u, [](Compiler& c) {
        // Source and destination are the same slot. 0x80000001 rotated left by one gives 3, and
        // the old bit 31 becomes the carry.
        c.op(Op::ROTL, Width::W32, slot(0), slot(0), imm(1));
        // The condition is taken directly after its rotate. Another operation in between could
        // replace the carry before it is stored.
        c.set_cond(Cond::CARRY, slot(2));
        c.op(Op::ROTR, Width::W32, slot(1), slot(1), imm(1));
        c.set_cond(Cond::CARRY, slot(3));
        // R0 is rotated into R1 and must itself survive, as the last rotate reads it again.
        // 0x40000003 rotated right gives 0xA0000001 with carry 1.
        c.op(Op::ROTR, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(1));
        c.set_cond(Cond::CARRY, slot(4));
        c.mov(Mov::U32, slot(5), reg(Reg::R1));
        c.mov(Mov::P, reg(Reg::R2), imm(4));
        // With the count in a register, 0x40000003 rotated left by 4 brings the top digit round to
        // the bottom: 0x34.
        c.op(Op::ROTL, Width::W32, slot(6), reg(Reg::R0), reg(Reg::R2));
    });
    EXPECT_EQ(s[0], 0x00000003u);
    EXPECT_EQ(s[2], 1u);
    EXPECT_EQ(s[1], 0xC0000000u);
    EXPECT_EQ(s[3], 1u);
    EXPECT_EQ(s[5], 0xA0000001u);
    EXPECT_EQ(s[4], 1u);
    EXPECT_EQ(s[6], 0x00000034u);
}

TEST(RecCodegen, ComparesSetConditions) {
    // The pair -1 and 1 separates signed from unsigned: as 32-bit values -1 is 0xFFFFFFFF, so LT_U
    // gives 0 while LT_S gives 1. Equal pairs cover the edge between strict and non-strict
    // conditions.
    struct Case {
        Cond cond;
        int64_t a, b;
        uint64_t want;
    } cases[] = {{Cond::EQ, 3, 3, 1},   {Cond::NE, 3, 3, 0},   {Cond::LT_U, -1, 1, 0},
                 {Cond::LT_S, -1, 1, 1}, {Cond::GE_U, -1, 1, 1}, {Cond::GT_S, 2, -2, 1},
                 {Cond::LE_S, -2, -2, 1}, {Cond::GT_U, 1, 1, 0}, {Cond::LE_U, 0, 5, 1}};
    for (const Case& k : cases) {
        // The result slot starts at 7, so set_cond must write the whole slot, zeros included, for
        // a 0 or 1 to compare equal.
        uint64_t s[2] = {static_cast<uint64_t>(k.a), 7};
        run(s, static_cast<uint64_t>(k.b), [&](Compiler& c) {
            // The memory operand is on the left, so each condition reads as a against b; swapping
            // them would turn LT into GT.
            c.cmp(Width::W32, slot(0), reg(Reg::R0));
            c.set_cond(k.cond, slot(1));
        });
        EXPECT_EQ(s[1], k.want) << static_cast<int>(k.cond) << " " << k.a << " " << k.b;
    }
}

// The generated code calls record by its bare address, so record can capture nothing and leaves
// its arguments here for the test to read.
uint64_t seen[3];
uint64_t record(uint64_t a, uint64_t b, uint64_t c) {
    seen[0] = a;
    seen[1] = b;
    seen[2] = c;
    return a + b + c;
}

TEST(RecCodegen, CallArgumentsMayNameAnyRegister) {
    uint64_t s[2] = {};
    run(s, 0, [](Compiler& c) {
        c.mov(Mov::P, reg(Reg::R1), imm(1));
        c.mov(Mov::P, reg(Reg::R2), imm(2));
        c.mov(Mov::P, reg(Reg::R3), imm(3));
        c.mov(Mov::P, reg(Reg::S5), imm(40));
        // The arguments are named in the reverse of the order the registers were loaded. If the
        // call moved them one at a time, an early move could overwrite a register still needed as
        // a source; the moves must act as if they all happened at once, giving 3, 2, 1.
        c.call(reinterpret_cast<const void*>(&record), {reg(Reg::R3), reg(Reg::R2), reg(Reg::R1)});
        c.mov(Mov::P, slot(0), reg(Reg::R0));
        // S5 was loaded before the call and is read only now, so this fails if either the callee
        // or the call sequence loses it.
        c.mov(Mov::P, slot(1), reg(Reg::S5));  // saved across the call
    });
    EXPECT_EQ(seen[0], 3u);
    EXPECT_EQ(seen[1], 2u);
    EXPECT_EQ(seen[2], 1u);
    EXPECT_EQ(s[0], 6u);
    EXPECT_EQ(s[1], 40u);
}

TEST(RecCodegen, LabelsAndJumpsThroughARegister) {
    uint64_t s[2] = {};
    run(s, 1, [](Compiler& c) {
        // With word 1 the path is skip, target, done: 11 goes to slot 0, the jump passes over the
        // early return, 22 goes to slot 1, and the last jump goes back to a label bound earlier.
        // That covers both forward and backward targets.
        Label skip = c.new_label(), target = c.new_label(), done = c.new_label();
        c.jump_if(Cond::EQ, Width::W64, reg(Reg::R0), imm(1), skip);
        c.mov(Mov::P, slot(0), imm(99));
        c.bind(skip);
        c.mov(Mov::P, slot(0), imm(11));
        c.jump(target);
        c.bind(done);
        // This return is the real end of the routine. The one that the helper appends follows an
        // unconditional jump and is not reached.
        c.ret();
        c.bind(target);
        c.mov(Mov::P, slot(1), imm(22));
        c.jump(done);
    });
    EXPECT_EQ(s[0], 11u);
    EXPECT_EQ(s[1], 22u);
}

TEST(RecCodegen, SinglePrecision) {
    float f[4] = {1.5f, 2.25f, 0, 0};
    uint64_t s[2];
    // The four floats are copied bytewise into the two slots, since the routine takes a pointer to
    // 64-bit words. Byte offset 8 is then f[2] and 12 is f[3].
    std::memcpy(s, f, sizeof f);
    run(s, static_cast<uint64_t>(-3), [](Compiler& c) {
        c.fmov(FReg::FR0, mem(Reg::S0, 0));
        c.fmov(FReg::FR1, mem(Reg::S0, 4));
        c.fop(FOp::MUL, FReg::FR0, FReg::FR1);
        c.fmov(mem(Reg::S0, 8), FReg::FR0);
        // Only the low 32 bits of R0 count, 0xFFFFFFFD, read as signed -3. The product 1.5 * 2.25
        // = 3.375 and this conversion are both exact, so plain equality is enough.
        c.fconv_from_s32(FReg::FR1, reg(Reg::R0));
        c.fmov(mem(Reg::S0, 12), FReg::FR1);
    });
    std::memcpy(f, s, sizeof f);
    EXPECT_EQ(f[2], 3.375f);
    EXPECT_EQ(f[3], -3.0f);
}

// Vectors where the order of the sums, the single rounding, overflow and
// NaN results (given and made) show.
TEST(RecCodegen, VectorKernelsMatchTheInterpreter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Each pair of vectors is tried, so NaNs also arise that no input holds: inf in the first
    // place times the -0.0 of another vector makes one. 1e8 and -1e8 around a 1 expose a different
    // order of addition, and 3e38 squared overflows single precision.
    const float vectors[][4] = {
        {1e8f, 1.0f, -1e8f, 0.5f}, {1.1f, 2.2f, 3.3f, 4.4f},    {nan, 1.0f, 2.0f, 3.0f},
        {inf, 1.0f, 1.0f, 1.0f},   {3e38f, 3e38f, 0.0f, 0.0f}, {1e-30f, 1e-30f, 1e-10f, -1e-10f},
        {-0.0f, 0.0f, -0.0f, 0.0f}, {16777217.0f, -1.0f, 3.0f, 0.1f},
    };
    const size_t count = sizeof vectors / sizeof vectors[0];
    for (size_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < count; ++k) {
            SCOPED_TRACE(testing::Message() << "vectors " << i << " and " << k);
            // Floats: 0-3 a, 4-7 b, 8-23 the matrix (columns a, b, a, b with
            // k's as the last), 24-27 the vector of transform4 (b), 28 the dot.
            float f[32] = {};
            std::memcpy(f, vectors[i], 16);
            std::memcpy(f + 4, vectors[k], 16);
            std::memcpy(f + 8, vectors[i], 16);
            std::memcpy(f + 12, vectors[k], 16);
            // The third column is the vector after i, wrapping at the end of the table: for i = 7
            // it is vectors[0].
            std::memcpy(f + 16, vectors[(i + 1) % count], 16);
            std::memcpy(f + 20, vectors[k], 16);
            std::memcpy(f + 24, vectors[k], 16);
            uint64_t s[16];
            std::memcpy(s, f, sizeof f);
            uint64_t kept[16];
            // The copy has to be taken before the first run, because transform4 writes its result
            // over its input vector. The second run then starts from the same data.
            std::memcpy(kept, s, sizeof kept);
            run(s, 0, [](Compiler& c) {
                // Offsets are in bytes, four times the float index: 16 is float 4, the start of b,
                // and 112 is float 28.
                c.dot4(mem(Reg::S0, 0), mem(Reg::S0, 16), mem(Reg::S0, 112), sh4::ops::QNAN_S);
                // The vector at float 24 is both input and output. Every output element depends on
                // all four inputs, so none may be stored before all have been read.
                c.transform4(mem(Reg::S0, 32), mem(Reg::S0, 96), sh4::ops::QNAN_S);
            });
            // The same with the vectors in registers, NaNs fixed where the
            // kernels jump.
            run(kept, 0, [](Compiler& c) {
                FLoc a[4], b[4], v[4];
                for (int e = 0; e < 4; ++e) {
                    // The twelve values take kept registers 0 to 11 without overlap. All are
                    // loaded up front, so v has to come through dot4 unchanged before transform4
                    // uses it.
                    a[e] = floc(kept_freg(e));
                    b[e] = floc(kept_freg(4 + e));
                    v[e] = floc(kept_freg(8 + e));
                    c.fmov(a[e].r, mem(Reg::S0, 4 * e));
                    c.fmov(b[e].r, mem(Reg::S0, 16 + 4 * e));
                    c.fmov(v[e].r, mem(Reg::S0, 96 + 4 * e));
                }
                // The dot product goes to memory here as well, at the same place as in the first
                // run, so that the two images can be compared whole.
                const FLoc dot = floc(mem(Reg::S0, 112));
                const Label nan1 = c.new_label(), done1 = c.new_label(), nan2 = c.new_label(), done2 = c.new_label();
                c.dot4(a, b, dot, nan1);
                // The normal path must jump over the repair block, since dot4 falls through here
                // when it has not branched to nan1.
                c.jump(done1);
                c.bind(nan1);
                c.fix_nan(dot, sh4::ops::QNAN_S);
                c.bind(done1);
                c.transform4(mem(Reg::S0, 32), v, nan2);
                c.jump(done2);
                c.bind(nan2);
                // The branch does not tell which element is a NaN, so all four are passed to
                // fix_nan, which has to leave ordinary values alone. A matrix column of {nan, 1,
                // 2, 3} can spoil element 0 only.
                for (const FLoc& e : v) c.fix_nan(e, sh4::ops::QNAN_S);
                c.bind(done2);
                for (int e = 0; e < 4; ++e) c.fmov(mem(Reg::S0, 96 + 4 * e), v[e].r);
            });
            // Comparing bytes checks NaN patterns and the sign of zero, which float equality would
            // not, and also covers the inputs that neither run should change.
            EXPECT_EQ(std::memcmp(kept, s, sizeof kept), 0) << "registers against memory";
            uint32_t got[32];
            std::memcpy(got, s, sizeof got);

            sh4::Cpu cpu;
            std::memcpy(cpu.fr, f, 16);
            std::memcpy(cpu.fr + 4, f + 4, 16);
            // The interpreter takes the vectors at FR4 and FR0 and puts the sum in the last
            // element of the first, which is why FR7 is compared with float 28.
            sh4::ops::fipr_single(cpu, 4, 0);
            EXPECT_EQ(got[28], cpu.fr[7]);
            std::memcpy(cpu.xf, f + 8, 64);
            std::memcpy(cpu.fr + 8, f + 24, 16);
            // The matrix is read from the other bank, xf, and the vector at FR8 is replaced by the
            // result. FR8 to FR11 lie clear of the registers used for the dot product.
            sh4::ops::ftrv_single(cpu, 8);
            for (int e = 0; e < 4; ++e) EXPECT_EQ(got[24 + e], cpu.fr[8 + e]) << "element " << e;
        }
    }
}

// FNEG and FABS on a register touch the sign bit only, NaNs included.
TEST(RecCodegen, SignChangesKeepEveryOtherBit) {
    // The values are held as integers, so no float conversion in the test can alter a NaN pattern
    // before the generated code sees it.
    const uint32_t values[] = {0x00000000, 0x80000000, 0x3FC00000, 0xBFC00000, 0x7F800000,
                               0xFF800001, 0x7FC00000, 0x7FBFFFFF, 0x00000001, 0x807FFFFF};
    for (uint32_t v : values) {
        uint64_t s[2] = {v, 0};
        run(s, 0, [](Compiler& c) {
            c.fmov(FReg::K3, mem(Reg::S0, 0));
            // The copy is made before fneg changes K3, so that both operations start from the same
            // bits.
            c.fmov(FReg::K11, FReg::K3);
            c.fneg(FReg::K3);
            c.fabs(FReg::K11);
            c.fmov(mem(Reg::S0, 8), FReg::K3);
            c.fmov(mem(Reg::S0, 12), FReg::K11);
        });
        // The two results share slot 1, the negated value in its low half. 0xFF800001 must become
        // 0x7F800001 with its lowest bit intact.
        EXPECT_EQ(static_cast<uint32_t>(s[1]), v ^ 0x80000000u) << std::hex << v;
        EXPECT_EQ(static_cast<uint32_t>(s[1] >> 32), v & 0x7FFFFFFFu) << std::hex << v;
    }
}

// Truncation at the edges of the range and for NaN, as FTRC gives it.
TEST(RecCodegen, SaturatingTruncationMatchesTheInterpreter) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483648 is 2^31, one past the largest signed value, and 2147483520 is the nearest float
    // below it. On the other side -2147483648 still fits, while -2147483904 is the next float
    // beyond it.
    const float values[] = {0.0f,   -0.0f,        1.75f,        -1.75f,       2147483648.0f, 2147483520.0f,
                            -2147483648.0f, -2147483904.0f, 3e38f, -3e38f, inf, -inf, nan, -nan, 1e-40f};
    for (float v : values) {
        uint64_t s[2] = {};
        std::memcpy(s, &v, 4);
        run(s, 0, [](Compiler& c) {
            c.fmov(FReg::FR1, mem(Reg::S0, 0));
            c.fconv_to_s32_saturating(mem(Reg::S0, 8), FReg::FR1);
        });
        EXPECT_EQ(static_cast<uint32_t>(s[1]), sh4::ops::ftrc_value(v)) << v;
    }
}

// One rounding for a * b + x where two would differ, and the special values.
TEST(RecCodegen, FusedMultiplyAddMatchesTheInterpreter) {
    // Without host support there is nothing to generate, so the test is skipped instead of
    // failing.
    if (!Compiler::has_fused_multiply_add()) GTEST_SKIP() << "no fused multiply-add on this host";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first triple shows the single rounding: the exact product is 1 - 2^-46, so adding -1
    // gives -2^-46. Rounding the product first would make it 1 and the sum 0.
    const float triples[][3] = {
        {1.0f + 0x1p-23f, 1.0f - 0x1p-23f, -1.0f}, {3e38f, 10.0f, -3e38f}, {inf, 0.0f, 1.0f},
        {nan, 1.0f, 2.0f},                        {0.1f, 0.2f, 0.3f},     {-0.0f, 0.0f, -0.0f},
        {1e-30f, 1e-10f, 1e-39f},
    };
    for (const auto& t : triples) {
        uint64_t s[2] = {};
        // Only the three inputs are copied, 12 bytes; the fourth float of the two slots receives
        // the result.
        std::memcpy(s, t, 12);
        run(s, 0, [](Compiler& c) {
            c.fmov(FReg::FR0, mem(Reg::S0, 0));
            c.fmov(FReg::FR1, mem(Reg::S0, 4));
            c.fmov(FReg::FR2, mem(Reg::S0, 8));
            // FR2 is both the addend and the destination, so x is gone afterwards and FR2 holds a
            // * b + x.
            c.fmadd(FReg::FR2, FReg::FR0, FReg::FR1);
            c.fmov(mem(Reg::S0, 12), FReg::FR2);
        });
        float got;
        std::memcpy(&got, reinterpret_cast<const char*>(s) + 12, 4);
        const float want = sh4::ops::fused(t[0], t[1], t[2]);
        // Bits are compared because a NaN never equals itself and -0.0 equals 0.0 as a float. The
        // triple -0, 0, -0 must give -0.
        EXPECT_EQ(sh4::ops::bits_f(got), sh4::ops::bits_f(want)) << t[0] << " " << t[1] << " " << t[2];
    }
}

}  // namespace
