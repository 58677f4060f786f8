// Branches and delay slots: targets, the order of PR writes around the
// slot, and slot accounting.
#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

class BranchTest : public CpuTest {};

TEST_F(BranchTest, Targets) {
    struct Case {
        const char* what;
        uint16_t op;
        uint32_t t;
        uint32_t target;
        uint32_t pr;  // expected PR (0 = unchanged)
    };
    const uint32_t base = CODE;
    const Case cases[] = {
        {"bt taken", 0x8902, 1, base + 4 + 4, 0},
        {"bt not taken", 0x8902, 0, base + 2, 0},
        {"bf taken backwards", 0x8BFE, 0, base + 4 - 4, 0},
        {"bt/s taken runs the slot", 0x8D10, 1, base + 4 + 0x20, 0},
        {"bf/s not taken", 0x8F10, 1, base + 2, 0},
        {"bra", 0xA100, 0, base + 4 + 0x200, 0},
        {"bra backwards", 0xAFFE, 0, base + 4 - 4, 0},
        {"bsr", 0xB010, 0, base + 4 + 0x20, base + 4},
        {"braf r1", 0x0123, 0, base + 4 + 0x100, 0},
        {"bsrf r1", 0x0103, 0, base + 4 + 0x100, base + 4},
        {"jmp @r1", 0x412B, 0, 0x100, 0},
        {"jsr @r1", 0x410B, 0, 0x100, base + 4},
    };
    for (const Case& c : cases) {
        place(base, {c.op, 0x7501});  // slot: add #1,r5
        cpu.pc = base;
        cpu.t = c.t;
        cpu.r[1] = 0x100;
        cpu.r[5] = 0;
        cpu.pr = 0;
        step();
        EXPECT_EQ(cpu.pc, c.target) << c.what;
        EXPECT_EQ(cpu.pr, c.pr) << c.what;
        const bool delayed = (c.op & 0xF000) != 0x8000 || (c.op & 0x0400) != 0;
        const bool taken = c.target != base + 2;
        EXPECT_EQ(cpu.r[5], delayed && taken ? 1u : 0u) << c.what;
    }
}

TEST_F(BranchTest, JsrWritesPrAfterTheSlot) {
    cpu.r[3] = 0x8C030000;
    cpu.r[4] = 0x11111110;
    place(CODE, {0x430B, 0x442A});  // jsr @r3; lds r4,pr
    step();
    EXPECT_EQ(cpu.pc, 0x8C030000u);
    EXPECT_EQ(cpu.pr, CODE + 4);
}

TEST_F(BranchTest, RtsUsesThePrFromBeforeTheSlot) {
    cpu.pr = 0x8C040000;
    cpu.r[4] = 0x11111110;
    place(CODE, {0x000B, 0x442A});  // rts; lds r4,pr
    step();
    EXPECT_EQ(cpu.pc, 0x8C040000u);
    EXPECT_EQ(cpu.pr, 0x11111110u);
}

TEST_F(BranchTest, JmpTargetIsReadBeforeTheSlotChangesIt) {
    cpu.r[1] = 0x8C050000;
    place(CODE, {0x412B, 0xE100});  // jmp @r1; mov #0,r1
    step();
    EXPECT_EQ(cpu.pc, 0x8C050000u);
    EXPECT_EQ(cpu.r[1], 0u);
}

TEST_F(BranchTest, SlotIsChargedBeforeTheBranch) {
    cpu.mem_count = 3;
    place(CODE, {0xA010, 0x312C});  // bra; add r2,r1 (EX then BR: they pair)
    step();
    EXPECT_EQ(cpu.executed, 2u);
    EXPECT_EQ(448 - cpu.budget, 1);
    EXPECT_EQ(cpu.last_group, 5);
}

TEST_F(BranchTest, SlotIsFetchedThroughTheBus) {
    bus->logging = true;
    place(CODE, {0xA010, 0x0009});
    cpu.step_at(CODE, 0xA010);
    ASSERT_EQ(bus->log.size(), 1u);
    EXPECT_EQ(bus->log[0].kind, FakeBus::Kind::FETCH);
    EXPECT_EQ(bus->log[0].address, CODE + 2);
}

TEST_F(BranchTest, BranchInASlotRunsLikeAnyInstruction) {
    // bra +0x20 with bra +0x40 in its slot: the outer branch's target wins
    // because it is written after the slot returns.
    place(CODE, {0xA010, 0xA020});
    step();
    EXPECT_EQ(cpu.pc, CODE + 4 + 0x20);
    EXPECT_EQ(cpu.executed, 3u);  // bra, inner bra, inner bra's own slot
}

}  // namespace
}  // namespace qv
