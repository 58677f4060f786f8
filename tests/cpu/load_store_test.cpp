// Loads and stores: addressing forms, the RAM direct path with its page-flag
// write test, the access observer, MAC, TAS.B and PREF.
#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

constexpr uint32_t DATA = 0x8C020000;  // system RAM (direct path)
constexpr uint32_t IO = 0x08000000;    // area 2: always through the bus

class LoadStoreTest : public CpuTest {};

TEST_F(LoadStoreTest, PreDecrementStoresTheOldValue) {
    cpu.r[1] = DATA + 8;
    run_ops({0x2116});  // mov.l r1,@-r1
    EXPECT_EQ(cpu.r[1], DATA + 4);
    EXPECT_EQ(bus->peek32(DATA + 4), DATA + 8);
}

TEST_F(LoadStoreTest, PostIncrementIntoItselfKeepsTheValue) {
    bus->poke32(DATA, 0x12345678);
    cpu.r[2] = DATA;
    run_ops({0x6226});  // mov.l @r2+,r2
    EXPECT_EQ(cpu.r[2], 0x12345678u);
    cpu.r[3] = DATA;
    run_ops({0x6136});  // mov.l @r3+,r1
    EXPECT_EQ(cpu.r[1], 0x12345678u);
    EXPECT_EQ(cpu.r[3], DATA + 4);
}

TEST_F(LoadStoreTest, AddressingForms) {
    struct Case {
        const char* what;
        uint16_t op;
        uint32_t expect_r1;
    };
    // Memory: DATA holds bytes 0x80 0x81 ... ; R0 = 4, R2 = DATA, GBR = DATA.
    const Case cases[] = {
        {"mov.b @r2,r1 sign-extends", 0x6120, 0xFFFFFF80},
        {"mov.w @r2,r1 sign-extends", 0x6121, 0xFFFF8180},
        {"mov.l @(disp,r2),r1", 0x5121, 0x87868584},
        {"mov.l @(r0,r2),r1", 0x012E, 0x87868584},
        {"mov.b @(r0,r2),r1", 0x012C, 0xFFFFFF84},
    };
    for (int i = 0; i < 64; ++i) {
        uint8_t b = static_cast<uint8_t>(0x80 + i);
        bus->load(DATA + i, &b, 1);
    }
    for (const Case& c : cases) {
        cpu.r[0] = 4;
        cpu.r[2] = DATA;
        run_ops({c.op});
        EXPECT_EQ(cpu.r[1], c.expect_r1) << c.what;
    }
    cpu.gbr = DATA;
    run_ops({0xC602});  // mov.l @(8,gbr),r0
    EXPECT_EQ(cpu.r[0], 0x8B8A8988u);
    run_ops({0xC501});  // mov.w @(2,gbr),r0
    EXPECT_EQ(cpu.r[0], 0xFFFF8382u);
    cpu.r[2] = DATA;
    run_ops({0x8521});  // mov.w @(2,r2),r0
    EXPECT_EQ(cpu.r[0], 0xFFFF8382u);
}

TEST_F(LoadStoreTest, StoreForms) {
    cpu.r[0] = 0x11;
    cpu.r[1] = DATA;
    cpu.r[2] = 0xAABBCCDD;
    run_ops({0x1123});  // mov.l r2,@(12,r1)
    EXPECT_EQ(bus->peek32(DATA + 12), 0xAABBCCDDu);
    run_ops({0x0124});  // mov.b r2,@(r0,r1)
    EXPECT_EQ(bus->peek8(DATA + 0x11), 0xDDu);
    cpu.r[2] = DATA + 0x20;
    run_ops({0x8023});  // mov.b r0,@(3,r2)
    EXPECT_EQ(bus->peek8(DATA + 0x23), 0x11u);
    cpu.gbr = DATA + 0x40;
    run_ops({0xC201});  // mov.l r0,@(4,gbr)
    EXPECT_EQ(bus->peek32(DATA + 0x44), 0x11u);
    cpu.r[1] = DATA + 0x50;
    run_ops({0x2125});  // mov.w r2,@-r1
    EXPECT_EQ(cpu.r[1], DATA + 0x4E);
    EXPECT_EQ(bus->peek32(DATA + 0x4C) >> 16, (DATA + 0x20) & 0xFFFF);
}

TEST_F(LoadStoreTest, PcRelativeForms) {
    // At CODE + 2: mov.w @(disp,pc) reads address + 4 + 2 * disp; the long
    // forms clear the two low bits of address + 4 first.
    place(CODE, {0x0009, 0x9101, 0x0009, 0x0009, 0x1234});
    cpu.pc = CODE;
    step_until(cpu, CODE + 4);
    EXPECT_EQ(cpu.r[1], 0x1234u);  // CODE + 2 + 4 + 2 = CODE + 8
    place(CODE, {0x0009, 0xD101, 0x0009, 0x0009, 0x5678, 0x1234});
    cpu.pc = CODE;
    step_until(cpu, CODE + 4);
    EXPECT_EQ(cpu.r[1], 0x12345678u);  // ((CODE + 6) & ~3) + 4 = CODE + 8
    place(CODE, {0x0009, 0xC702});
    cpu.pc = CODE;
    step_until(cpu, CODE + 4);
    EXPECT_EQ(cpu.r[0], CODE + 4 + 8);  // mova
}

TEST_F(LoadStoreTest, GbrByteOperationsAndTas) {
    cpu.gbr = DATA;
    cpu.r[0] = 3;
    uint8_t v = 0x0F;
    bus->load(DATA + 3, &v, 1);
    run_ops({0xCCF0});  // tst.b #0xF0
    EXPECT_EQ(cpu.t, 1u);
    run_ops({0xCFF0});  // or.b #0xF0
    EXPECT_EQ(bus->peek8(DATA + 3), 0xFFu);
    run_ops({0xCD3C});  // and.b #0x3C
    EXPECT_EQ(bus->peek8(DATA + 3), 0x3Cu);
    run_ops({0xCEFF});  // xor.b #0xFF
    EXPECT_EQ(bus->peek8(DATA + 3), 0xC3u);
    cpu.r[1] = DATA + 8;
    run_ops({0x411B});  // tas.b @r1: byte 0
    EXPECT_EQ(cpu.t, 1u);
    EXPECT_EQ(bus->peek8(DATA + 8), 0x80u);
    run_ops({0x411B});
    EXPECT_EQ(cpu.t, 0u);
}

TEST_F(LoadStoreTest, MacNeverSaturates) {
    cpu.sr |= sh4::SR_S;
    // MAC.L: 0x7FFFFFFF squared, twice: beyond 48 bits, no saturation.
    bus->poke32(DATA, 0x7FFFFFFF);
    bus->poke32(DATA + 4, 0x7FFFFFFF);
    bus->poke32(DATA + 8, 0x7FFFFFFF);
    bus->poke32(DATA + 12, 0x7FFFFFFF);
    cpu.r[1] = DATA;
    cpu.r[2] = DATA + 8;
    run_ops({0x0028, 0x012F, 0x012F});  // clrmac; mac.l @r2+,@r1+ twice
    const uint64_t p = 0x7FFFFFFFull * 0x7FFFFFFFull * 2;
    EXPECT_EQ((static_cast<uint64_t>(cpu.mach) << 32) | cpu.macl, p);
    EXPECT_EQ(cpu.r[1], DATA + 8);
    EXPECT_EQ(cpu.r[2], DATA + 16);
    // MAC.W with n = m: operands at Rn and Rn + 2, register stepped by 4.
    uint8_t w[4] = {0xFE, 0xFF, 0x03, 0x00};  // -2, 3
    bus->load(DATA + 0x40, w, 4);
    cpu.r[3] = DATA + 0x40;
    run_ops({0x0028, 0x433F});  // clrmac; mac.w @r3+,@r3+
    EXPECT_EQ(cpu.macl, 0xFFFFFFFAu);
    EXPECT_EQ(cpu.mach, 0xFFFFFFFFu);
    EXPECT_EQ(cpu.r[3], DATA + 0x44);
}

TEST_F(LoadStoreTest, DirectPathBypassesTheBus) {
    bus->logging = true;
    cpu.r[1] = DATA;
    cpu.r[2] = IO;
    cpu.r[3] = 0x5A;
    place(CODE, {0x2132, 0x2232, 0x6412});  // mov.l r3,@r1; mov.l r3,@r2; mov.l @r1,r4
    cpu.pc = CODE;
    for (int i = 0; i < 3; ++i) cpu.step_at(cpu.pc, static_cast<uint16_t>(bus->peek8(cpu.pc) |
                                                                          bus->peek8(cpu.pc + 1) << 8));
    ASSERT_EQ(bus->log.size(), 1u);
    EXPECT_EQ(bus->log[0], (FakeBus::Access{FakeBus::Kind::WRITE, IO, 4, 0x5A}));
    EXPECT_EQ(cpu.r[4], 0x5Au);
}

TEST_F(LoadStoreTest, UnalignedAccessAtTheEndOfRamGoesToTheBus) {
    bus->logging = true;
    cpu.r[1] = 0x8DFFFFFE;  // last two bytes of RAM
    run_ops({0x6212});      // mov.l @r1,r2
    ASSERT_EQ(bus->log.size(), 2u);  // the fetch and the read
    EXPECT_EQ(bus->log[1].address, 0x8DFFFFFEu);
    EXPECT_EQ(bus->log[1].size, 4u);
}

struct WatchRec : sh4::Recompiler {
    uint8_t flags[8192] = {};
    std::vector<std::pair<uint32_t, uint32_t>> notes;
    WatchRec() { page_flags = flags; }
    void watch_all_pages() override {}
    bool run(sh4::Cpu&) override { return false; }
    void note_write(uint32_t offset, uint32_t length) override { notes.push_back({offset, length}); }
};

TEST_F(LoadStoreTest, WritesToWatchedPagesAreNoted) {
    WatchRec rec;
    rec.flags[0x21] = 1;  // page of DATA + 0x1000
    cpu.rec = &rec;
    cpu.r[3] = 0x77;
    struct Case {
        uint32_t address;
        uint16_t op;  // store r3 to @r1
        bool noted;
    };
    const Case cases[] = {
        {DATA + 0x1010, 0x2132, true},   // mov.l inside the page
        {DATA + 0x0FFE, 0x2132, true},   // mov.l whose last byte is in it
        {DATA + 0x0FFF, 0x2130, false},  // mov.b just before it
        {DATA + 0x0FFF, 0x2131, true},   // mov.w straddling into it
        {DATA + 0x2000, 0x2132, false},  // the page after
    };
    for (const Case& c : cases) {
        rec.notes.clear();
        cpu.r[1] = c.address;
        run_ops({c.op});
        ASSERT_EQ(rec.notes.size(), c.noted ? 1u : 0u) << std::hex << c.address;
        if (c.noted) {
            EXPECT_EQ(rec.notes[0].first, c.address & 0x1FFFFFF);
        }
    }
    cpu.rec = nullptr;
}

TEST_F(LoadStoreTest, ObserverSeesInterpretedAccessesButNotFmov) {
    struct Seen {
        uint32_t address, size, write, value;
    };
    std::vector<Seen> seen;
    cpu.mem_observer = [](void* ctx, uint32_t a, uint32_t s, uint32_t w, uint32_t v) {
        static_cast<std::vector<Seen>*>(ctx)->push_back({a, s, w, v});
    };
    cpu.mem_observer_ctx = &seen;
    cpu.r[1] = DATA;
    cpu.r[3] = 0xAB;
    cpu.set_fpscr(0);
    bus->logging = true;
    run_ops({0x2130, 0x6211, 0xF018});  // mov.b r3,@r1; mov.w @r1,r2; fmov @r1,fr0
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].address, DATA);
    EXPECT_EQ(seen[0].size, 1u);
    EXPECT_EQ(seen[0].write, 1u);
    EXPECT_EQ(seen[0].value, 0xABu);
    EXPECT_EQ(seen[1].write, 0u);
    EXPECT_EQ(seen[1].size, 2u);
    // FMOV went through the bus even for RAM.
    bool fmov_on_bus = false;
    for (const auto& a : bus->log)
        if (a.kind == FakeBus::Kind::READ && a.address == DATA && a.size == 4) fmov_on_bus = true;
    EXPECT_TRUE(fmov_on_bus);
    EXPECT_EQ(cpu.fr[0], 0xABu);
    cpu.mem_observer = nullptr;
}

TEST_F(LoadStoreTest, PrefBurstsTheSelectedStoreQueue) {
    for (int i = 0; i < 8; ++i) {
        cpu.sq[0][i] = i;
        cpu.sq[1][i] = 0x10 + i;
    }
    cpu.r[1] = 0xE0000020;  // bit 5: SQ1
    cpu.r[2] = DATA;        // not a store-queue address: nothing
    run_ops({0x0183, 0x0283});
    ASSERT_EQ(bus->bursts.size(), 1u);
    EXPECT_EQ(bus->bursts[0].address, 0xE0000020u);
    EXPECT_EQ(bus->bursts[0].words[0], 0x10u);
    EXPECT_EQ(bus->bursts[0].words[7], 0x17u);
}

TEST_F(LoadStoreTest, MovcaIsAPlainStoreAndCacheOpsDoNothing) {
    cpu.r[0] = 0x1234;
    cpu.r[1] = DATA;
    run_ops({0x01C3, 0x0193, 0x01A3, 0x01B3, 0x0038});  // movca.l; ocbi; ocbp; ocbwb; ldtlb
    EXPECT_EQ(bus->peek32(DATA), 0x1234u);
    EXPECT_EQ(cpu.r[1], DATA);
}

}  // namespace
}  // namespace qv
