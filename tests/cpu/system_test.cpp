// Control and system registers: STC/LDC, the banked registers, the @-Rn and
// @Rn+ forms, and a determinism check of the whole record.
#include "tests/cpu/cpu_fixture.h"

namespace qv {
namespace {

constexpr uint32_t STACK = 0x8C030000;

class SystemTest : public CpuTest {};

// Each register goes out with STC.L/STS.L @-R15 and comes back with
// LDC.L/LDS.L @R15+ into a cleared register.
TEST_F(SystemTest, PushAndPopRoundTrip) {
    struct Case {
        const char* what;
        uint16_t push, pop;
        uint32_t sh4::Cpu::*reg;
    };
    const Case cases[] = {
        {"gbr", 0x4F13, 0x4F17, &sh4::Cpu::gbr},   {"vbr", 0x4F23, 0x4F27, &sh4::Cpu::vbr},
        {"ssr", 0x4F33, 0x4F37, &sh4::Cpu::ssr},   {"spc", 0x4F43, 0x4F47, &sh4::Cpu::spc},
        {"sgr", 0x4F32, 0x4F36, &sh4::Cpu::sgr},   {"dbr", 0x4FF2, 0x4FF6, &sh4::Cpu::dbr},
        {"mach", 0x4F02, 0x4F06, &sh4::Cpu::mach}, {"macl", 0x4F12, 0x4F16, &sh4::Cpu::macl},
        {"pr", 0x4F22, 0x4F26, &sh4::Cpu::pr},     {"fpul", 0x4F52, 0x4F56, &sh4::Cpu::fpul},
    };
    for (const Case& c : cases) {
        cpu.r[15] = STACK;
        cpu.*c.reg = 0xCAFE0000u | c.push;
        run_ops({c.push});
        EXPECT_EQ(cpu.r[15], STACK - 4) << c.what;
        EXPECT_EQ(bus->peek32(STACK - 4), 0xCAFE0000u | c.push) << c.what;
        cpu.*c.reg = 0;
        run_ops({c.pop});
        EXPECT_EQ(cpu.r[15], STACK) << c.what;
        EXPECT_EQ(cpu.*c.reg, 0xCAFE0000u | c.push) << c.what;
    }
}

TEST_F(SystemTest, BankAndFpscrThroughTheStack) {
    cpu.r[15] = STACK;
    cpu.r_bank[3] = 0x3333;
    cpu.set_fpscr(0x00140001);  // SZ, DN... as stored
    run_ops({0x4FB3, 0x4F62});  // stc.l r3_bank,@-r15; sts.l fpscr,@-r15
    EXPECT_EQ(bus->peek32(STACK - 4), 0x3333u);
    EXPECT_EQ(bus->peek32(STACK - 8), 0x00140001u);
    bus->poke32(STACK - 8, 0x0023F000);  // FR set, cause bits set
    cpu.r_bank[3] = 0;
    for (int i = 0; i < 16; ++i) cpu.xf[i] = 0x100 + i;
    run_ops({0x4F66, 0x4FB7});  // lds.l @r15+,fpscr; ldc.l @r15+,r3_bank
    EXPECT_EQ(cpu.fpscr, 0x00200000u);  // through set_fpscr: cause bits dropped
    EXPECT_EQ(cpu.fr[0], 0x100u);       // and the FR flip exchanged the banks
    EXPECT_EQ(cpu.r_bank[3], 0x3333u);
    EXPECT_EQ(cpu.r[15], STACK);
}

TEST_F(SystemTest, RegisterTransfers) {
    struct Case {
        const char* what;
        uint16_t ldc, stc;  // ldc r1,X ; stc X,r2
    };
    const Case cases[] = {
        {"gbr", 0x411E, 0x0212}, {"vbr", 0x412E, 0x0222}, {"ssr", 0x413E, 0x0232},
        {"spc", 0x414E, 0x0242}, {"sgr", 0x413A, 0x023A}, {"dbr", 0x41FA, 0x02FA},
        {"mach", 0x410A, 0x020A}, {"macl", 0x411A, 0x021A}, {"pr", 0x412A, 0x022A},
        {"r3_bank", 0x41BE, 0x02B2},
    };
    for (const Case& c : cases) {
        cpu.r[1] = 0x1234000 + c.ldc;
        cpu.r[2] = 0;
        run_ops({c.ldc, c.stc});
        EXPECT_EQ(cpu.r[2], 0x1234000u + c.ldc) << c.what;
    }
    EXPECT_EQ(cpu.r_bank[3], 0x1234000u + 0x41BE);
}

TEST_F(SystemTest, StcSrIncludesT) {
    cpu.t = 1;
    run_ops({0x0102});  // stc sr,r1
    EXPECT_EQ(cpu.r[1], 0x400000F1u);
    cpu.r[15] = STACK;
    run_ops({0x4F03});  // stc.l sr,@-r15
    EXPECT_EQ(bus->peek32(STACK - 4), 0x400000F1u);
}

TEST_F(SystemTest, LdcLSrStepsTheOldBankAndSwitches) {
    // In bank 0, R1 points at a saved SR selecting bank 1 with T set.
    bus->poke32(STACK, 0x600000F1);
    cpu.r[1] = STACK;
    cpu.r_bank[1] = 0x77;
    run_ops({0x4107});  // ldc.l @r1+,sr
    EXPECT_EQ(cpu.bank_rb, 1);
    EXPECT_EQ(cpu.r[1], 0x77u);              // bank 1's R1 now visible
    EXPECT_EQ(cpu.r_bank[1], STACK + 4);     // bank 0's R1 was stepped
    EXPECT_EQ(cpu.t, 1u);
}

TEST_F(SystemTest, SameProgramSameBytes) {
    // The whole record, padding included, is reproducible.
    auto run_once = [](sh4::Cpu& cpu, FakeBus& bus) {
        bus.attach(cpu);
        const uint16_t prog[] = {0xE105, 0xE203, 0x321C, 0x4110, 0x8BFC, 0x0009};
        bus.load(0x0C000000, prog, sizeof(prog));
        cpu.pc = 0x0C000000;
        step_until(cpu, 0x0C00000A);
        cpu.bus = nullptr;
        cpu.ram = nullptr;
    };
    FakeBus b1, b2;
    sh4::Cpu c1, c2;
    std::memset(static_cast<void*>(&c2), 0, sizeof(c2));
    c2 = sh4::Cpu{};
    run_once(c1, b1);
    run_once(c2, b2);
    EXPECT_EQ(std::memcmp(&c1, &c2, sizeof(sh4::Cpu)), 0);
    EXPECT_EQ(c1.r[2], 3u + 5 + 4 + 3 + 2 + 1);
}

}  // namespace
}  // namespace qv
