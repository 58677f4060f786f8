// On-chip register modules: decoding, access sizes, masks, the registers
// that live in the processor record, QACR, PDTRA hooks and reset values.
#include <gtest/gtest.h>

#include <vector>

#include "tests/cpu/onchip_rig.h"

namespace qv {
namespace {

// One row is an optional write followed by one read of the same address. The two sizes are
// separate, so a row can write at a width the register takes and read at one it refuses. With
// write_size 0 the value is unused and expect is what reset leaves there.
struct AccessCase {
    const char* what;
    uint32_t address;
    int write_size;  // 0 = no write
    uint32_t value;
    int read_size;
    uint32_t expect;
};

// Each case starts from a fresh reset.
const AccessCase access_cases[] = {
    {"IPRA 32-bit read of a 16-bit register", 0xFFD00004, 2, 0x1234, 4, 0},
    {"IPRA 16-bit read", 0xFFD00004, 2, 0x1234, 2, 0x1234},
    {"IPRA 32-bit write ignored", 0xFFD00004, 4, 0x1234, 2, 0},
    {"QACR0 byte write, word read", 0xFF000038, 1, 0xFF, 4, 0x1C},
    {"QACR0 long write", 0xFF000038, 4, 0xFFFFFFFF, 4, 0x1C},
    {"QACR1 word write", 0xFF00003C, 2, 0x0014, 4, 0x14},
    {"QACR0 read needs 32 bits", 0xFF000038, 4, 0xFFFFFFFF, 2, 0},
    {"MMUCR mask", 0xFF000010, 4, 0xFFFFFFFF, 4, 0xFCFCFF01},
    {"CCR mask", 0xFF00001C, 4, 0xFFFFFFFF, 4, 0x000081A7},
    {"PVR reads its constant", 0xFF000030, 0, 0, 4, 0x040205C1},
    {"PVR write ignored", 0xFF000030, 4, 0, 4, 0x040205C1},
    {"PRR reads 0", 0xFF000044, 4, 0xFFFFFFFF, 4, 0},
    {"RFCR reset value, write ignored", 0xFF800028, 2, 0, 2, 0x0011},
    {"PTEA mask", 0xFF000034, 4, 0xFF, 4, 0x0F},
    {"PTEH mask", 0xFF000000, 4, 0xFFFFFFFF, 4, 0xFFFFFCFF},
    {"bits 15-8 of a module are not decoded", 0xFF000108, 4, 0xCAFEF00D, 4, 0xCAFEF00D},
    {"alias reads the same register", 0xFF000008 + 0xFF00, 4, 0x11223344, 4, 0x11223344},
    {"index beyond count reads 0", 0xFF000048, 4, 0xFFFFFFFF, 4, 0},
    {"hole inside a module", 0xFF00002C, 4, 0xFFFFFFFF, 4, 0},
    {"misaligned read", 0xFF000009, 0, 0, 1, 0},
    {"unknown module code", 0xFF100000, 4, 0xFFFFFFFF, 4, 0},
    {"BCR2 reset value", 0xFF800004, 0, 0, 2, 0x3FFC},
    {"BCR2 mask", 0xFF800004, 2, 0xFFFF, 2, 0x3FFD},
    {"WCR2 reset value", 0xFF80000C, 0, 0, 4, 0xFFFEEFFF},
    {"UBC BBRA mask", 0xFF200008, 2, 0xFFFF, 2, 0x7F},
    {"CPG STBCR2 mask", 0xFFC00010, 1, 0xFF, 1, 0x80},
    {"RTC RCR2 reset value", 0xFFC8003C, 0, 0, 1, 0x09},
    {"RTC R64CNT read-only", 0xFFC80000, 1, 0xFF, 1, 0},
    {"RTC RYRCNT is 16-bit", 0xFFC8001C, 2, 0x1999, 2, 0x1999},
    {"SCI SCSSR1 reset value", 0xFFE00010, 0, 0, 1, 0x84},
    {"SCI SCBRR1 reset value", 0xFFE00004, 0, 0, 1, 0xFF},
    {"SCI SCSSR1 mask", 0xFFE00010, 1, 0x06, 1, 0x00},
    {"SCIF SCFTDR2 reads 0", 0xFFE8000C, 1, 0x41, 1, 0},
    {"TMU TCPR2 reads 0, write ignored", 0xFFD8002C, 4, 0x1234, 4, 0},
    {"TMU TCOR1 reset value", 0xFFD80014, 0, 0, 4, 0xFFFFFFFF},
    {"DMAC DMAOR plain", 0xFFA00040, 4, 0x8201, 4, 0x8201},
    {"ICR mask", 0xFFD00000, 2, 0xFFFF, 2, 0x4380},
    {"IPRD reads 0", 0xFFD00010, 2, 0xFFFF, 2, 0},
    {"byte write to a 16-bit register ignored", 0xFF800018, 1, 0xFF, 2, 0},
    {"TRA mask", 0xFF000020, 4, 0xFFFFFFFF, 4, 0x3FC},
    {"EXPEVT mask", 0xFF000024, 4, 0xFFFFFFFF, 4, 0xFFF},
    {"INTEVT mask", 0xFF000028, 4, 0xFFFFFFFF, 4, 0xFFF},
};

// Most mask rows write all ones, so the value read back shows which bits the register keeps: CCR
// given 0xFFFFFFFF returns 0x81A7. A wrong size gives no error; the write is dropped or the read
// returns 0.
TEST(OnChipRegisters, AccessTable) {
    for (const AccessCase& c : access_cases) {
        // The rig is built inside the loop because its constructor runs init and reset. Sharing
        // one would let a row that writes a register change what a later row sees as the reset
        // value.
        OnChipRig rig;
        if (c.write_size != 0) rig.oc.write(c.address, c.value, c.write_size);
        EXPECT_EQ(rig.oc.read(c.address, c.read_size), c.expect) << c.what;
    }
}

// The fields are set straight in the processor record and then read through the register window,
// which shows that the module has no copy of its own that could go stale.
TEST(OnChipRegisters, ExceptionRegistersAreTheProcessorFields) {
    OnChipRig rig;
    rig.cpu.intevt = 0x5A0;
    rig.cpu.expevt = 0x160;
    rig.cpu.tra = 0x2C;
    EXPECT_EQ(rig.r32(0xFF000024), 0x160u);
    EXPECT_EQ(rig.r32(0xFF000020), 0x2Cu);
    // INTEVT reads at any size; its low byte at 8 bits.
    EXPECT_EQ(rig.r32(0xFF000028), 0x5A0u);
    EXPECT_EQ(rig.r8(0xFF000028), 0xA0u);
    EXPECT_EQ(rig.r16(0xFF000028), 0x5A0u);
    // Unlike the direct assignments above, a register write passes through the mask: 0x12345678 &
    // 0x3FC leaves 0x278 in tra.
    rig.w32(0xFF000020, 0x12345678);
    EXPECT_EQ(rig.cpu.tra, 0x12345678u & 0x3FC);
}

TEST(OnChipRegisters, Chcr2ReadsAtAnySize) {
    OnChipRig rig;
    rig.w32(0xFFA0002C, 0x00001234);
    // A narrow read returns the low bits of the long that was written, here 0x34 out of 0x1234.
    EXPECT_EQ(rig.r8(0xFFA0002C), 0x34u);
    EXPECT_EQ(rig.r16(0xFFA0002C), 0x1234u);
    // Its neighbours keep the strict size rule.
    rig.w32(0xFFA00028, 0x00005678);
    // The low byte of the stored 0x5678 is 0x78, so a result of 0 means the size was refused and
    // not that the register is empty.
    EXPECT_EQ(rig.r8(0xFFA00028), 0u);
}

TEST(OnChipRegisters, BoardViewsOfCcrSar2AndQacr) {
    OnChipRig rig;
    // 0xA0 sets bits 7 and 5, and both lie inside the CCR mask 0x81A7, so neither is lost on the
    // way to ccr().
    rig.w32(0xFF00001C, 0xA0);  // ORA and OIX
    EXPECT_EQ(rig.oc.ccr() & (naomi2::OnChip::CCR_ORA | naomi2::OnChip::CCR_OIX),
              naomi2::OnChip::CCR_ORA | naomi2::OnChip::CCR_OIX);
    rig.w32(0xFFA00020, 0x0C123400);
    EXPECT_EQ(rig.oc.sar2(), 0x0C123400u);
    rig.w32(0xFF000038, 0x10);
    rig.w32(0xFF00003C, 0x0C);
    // The two values differ and both fit the 0x1C mask, so a mix-up of the two registers would
    // show.
    EXPECT_EQ(rig.oc.qacr0, 0x10u);
    EXPECT_EQ(rig.oc.qacr1, 0x0Cu);
}

TEST(OnChipRegisters, IprWriteRebuildsOnlyOnChange) {
    OnChipRig rig;
    // TMU0 at level 5 with a pending, enabled request.
    rig.w16(0xFFD00004, 0x5000);
    // The top four bits of IPRA hold TMU0's level, so 0x5000 means level 5. The write must land in
    // the processor record, where the priorities are worked out.
    EXPECT_EQ(rig.cpu.ipra, 0x5000u);
    rig.cpu.set_enabled(sh4::IntSource::TUNI0, true);
    rig.cpu.set_pending(sh4::IntSource::TUNI0, true);
    const uint32_t bit = rig.cpu.source_bit[static_cast<int>(sh4::IntSource::TUNI0)];
    // The same value again: the assignment stays, the request with it.
    rig.cpu.code_of_bit[0] = 0xDEAD;  // would be rewritten by a rebuild
    rig.w16(0xFFD00004, 0x5000);
    // The marker in slot 0 is the only trace a rebuild would leave here, since rebuilding from
    // unchanged levels would give the same source bits again.
    EXPECT_EQ(rig.cpu.code_of_bit[0], 0xDEADu);
    EXPECT_EQ(rig.cpu.source_bit[static_cast<int>(sh4::IntSource::TUNI0)], bit);
    // A new value rebuilds, and the request keeps its source.
    rig.w16(0xFFD0000C, 0x0010);  // IPRC: SCIF at level 1
    EXPECT_EQ(rig.cpu.iprc, 0x10u);
    EXPECT_NE(rig.cpu.code_of_bit[0], 0xDEADu);
    EXPECT_TRUE(rig.cpu.is_pending(sh4::IntSource::TUNI0));
    // The write to IPRC must leave IPRA as it was, although both feed the same rebuild.
    EXPECT_EQ(rig.r16(0xFFD00004), 0x5000u);
}

TEST(OnChipRegisters, PdtraHooks) {
    OnChipRig rig;
    // Without hooks: a plain register.
    rig.w16(0xFF800030, 0xA5A5);
    EXPECT_EQ(rig.r16(0xFF800030), 0xA5A5u);
    std::vector<uint32_t> written;
    // The hook keeps a reference to the vector, so no write to this register may happen once the
    // vector is gone.
    rig.oc.pdtra_write_hook = [&](uint32_t v) { written.push_back(v); };
    rig.oc.pdtra_read_hook = [] { return 0x0301u; };
    rig.w16(0xFF800030, 0x0002);
    EXPECT_EQ(written, std::vector<uint32_t>({0x0002}));
    // 0x0301 was never written, so reading it proves that the hook's answer takes the place of the
    // stored word.
    EXPECT_EQ(rig.r16(0xFF800030), 0x0301u);
    // The stored word follows the write; the hooks survive a reset.
    EXPECT_EQ(rig.oc.modules[naomi2::OnChip::BSC].words[0x30 >> 2], 0x0002u);
    // The rig's reset runs the module reset without a second init, so nothing here would put a
    // lost hook back.
    rig.reset();
    EXPECT_EQ(rig.r16(0xFF800030), 0x0301u);
}

TEST(OnChipRegisters, ResetClearsEveryModuleAndQacr) {
    OnChipRig rig;
    rig.w32(0xFF000038, 0x1C);
    rig.w32(0xFF000008, 0x12345678);    // TTB
    rig.w32(0xFFA00000, 0x0C000000);    // SAR0
    rig.w8(0xFFC80004, 0x59);           // RSECCNT
    // Zero is written on purpose: BCR2 resets to 0x3FFC, so a reset that merely zeroed the words
    // would fail the check below.
    rig.w16(0xFF800004, 0x0000);        // BCR2
    rig.reset();
    EXPECT_EQ(rig.oc.qacr0, 0u);
    EXPECT_EQ(rig.r32(0xFF000008), 0u);
    EXPECT_EQ(rig.r32(0xFFA00000), 0u);
    EXPECT_EQ(rig.r8(0xFFC80004), 0u);
    EXPECT_EQ(rig.r16(0xFF800004), 0x3FFCu);
    // This test never writes these two registers; they check that non-zero reset values are put
    // back across the module.
    EXPECT_EQ(rig.r32(0xFF800008), 0x77777777u);
    EXPECT_EQ(rig.r32(0xFF800010), 0x07777777u);
}

}  // namespace
}  // namespace qv
