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

// Slots take the fetch path of their memory: RAM and the boot ROM directly,
// anything else through the bus.
TEST_F(BranchTest, SlotIsFetchedLikeAnyInstruction) {
    constexpr uint32_t ROM_CODE = 0xA0010000;
    std::vector<uint8_t> rom(0x10004, 0);
    rom[0x10002] = 0x05;  // mov #5,r1
    rom[0x10003] = 0xE1;
    struct Case {
        const char* name;
        uint32_t at;
        bool with_rom;
        size_t bus_fetches;
        uint32_t r1;
    };
    const Case cases[] = {{"RAM", CODE, false, 0, 7},
                          {"boot ROM", ROM_CODE, true, 0, 5},
                          {"boot ROM without its pointer", ROM_CODE, false, 1, 7}};
    for (const Case& k : cases) {
        bus->log.clear();
        bus->logging = true;
        cpu.r[1] = 0;
        cpu.rom = k.with_rom ? rom.data() : nullptr;
        cpu.rom_bytes = k.with_rom ? static_cast<uint32_t>(rom.size()) : 0;
        place(k.at, {0xA010, 0xE107});  // bra; mov #7,r1
        cpu.step_at(k.at, 0xA010);
        bus->logging = false;
        EXPECT_EQ(cpu.r[1], k.r1) << k.name;
        ASSERT_EQ(bus->log.size(), k.bus_fetches) << k.name;
        if (k.bus_fetches != 0) {
            EXPECT_EQ(bus->log[0].kind, FakeBus::Kind::FETCH) << k.name;
            EXPECT_EQ(bus->log[0].address, k.at + 2) << k.name;
        }
    }
    cpu.rom = nullptr;
    cpu.rom_bytes = 0;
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
