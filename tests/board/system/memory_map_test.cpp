// The board's memory map: region and area decoding, mirrors, per-byte
// rules, unbacked and unmapped addresses, stamps and notices, and the
// store-queue burst routed by QACR0/QACR1.
#include <gtest/gtest.h>

#include "tests/board/board_rig.h"

namespace {

using board_test::make_board;
using board_test::pattern_bios;
using naomi2::Board;

// Checks the board through its own bus accessors, then looks for the effect at another address or
// directly in the memory arrays. One board with a pattern BIOS is built for the whole suite, and
// each test starts by detaching the recompiler, setting the stamps to 1 and resetting, so no state
// carries over. Single write and read pairs live in a table that one test walks. Behaviour that
// depends on a sequence, such as latches, enables, page stamps, recompiler notices and store-queue
// bursts, has tests of its own.
class MemoryMap : public ::testing::Test {
protected:
    // release hands ownership to the static pointer, so TearDownTestSuite has to delete the board.
    static void SetUpTestSuite() { shared_ = make_board(pattern_bios(Board::kBiosBytes)).release(); }
    static void TearDownTestSuite() {
        delete shared_;
        shared_ = nullptr;
    }
    void SetUp() override {
        shared_->cpu.rec = nullptr;
        // The stamps are set before reset because tests expect untouched texture pages to carry 1
        // afterwards, whatever stamp an earlier test had used.
        shared_->vram_stamp = 1;
        shared_->snapshot_stamp = 1;
        shared_->reset();
    }
    Board& b() { return *shared_; }

    // Sizes are in bytes, and anything other than 1 or 2 is a 32-bit read. Narrow results come
    // back zero-extended for comparison with a 32-bit expectation.
    uint32_t read(uint32_t a, int size) {
        switch (size) {
        case 1: return b().read8(a);
        case 2: return b().read16(a);
        default: return b().read32(a);
        }
    }
    // The value is cut to the access width. Size 0 would fall into the 32-bit case, so callers
    // must skip the call for rows without a write.
    void write(uint32_t a, uint32_t v, int size) {
        switch (size) {
        case 1: b().write8(a, static_cast<uint8_t>(v)); break;
        case 2: b().write16(a, static_cast<uint16_t>(v)); break;
        default: b().write32(a, v); break;
        }
    }

    static Board* shared_;
};
Board* MemoryMap::shared_ = nullptr;

// One optional write followed by one read, often at a different address or width. That is how a
// row shows that two addresses reach the same byte, or that they do not.
struct WriteRead {
    const char* name;
    uint32_t write_address;
    int write_size;  // 0 = no write
    uint32_t value;
    uint32_t read_address;
    int read_size;
    uint32_t expect;
};

// Byte i of the pattern BIOS is (i * 7 + 3) & 0xFF.
constexpr uint32_t bios_word(uint32_t i) {
    // Joins four pattern bytes with the lowest address in the low byte. bios_word(0x10) takes
    // 0x73, 0x7A, 0x81 and 0x88 and gives 0x88817A73.
    return (((i * 7 + 3) & 0xFF)) | (((i + 1) * 7 + 3) & 0xFF) << 8 | (((i + 2) * 7 + 3) & 0xFF) << 16 |
           (((i + 3) * 7 + 3) & 0xFF) << 24;
}

// The 32-bit texture path spreads its two 4 MB halves over alternate words: word n of the first
// half lands at 8n and word n of the second at 8n + 4, so 0x05000004 maps to offset 8 and
// 0x05400000 to offset 4. Unbacked addresses remember the last value written, while unmapped ones
// drop it and read 0. In the SRAM rows, a word at 0x00207FFE puts 0x11 and 0x22 at the end and
// 0x33 and 0x44 at the start, which reads as 0x4433.
const WriteRead kWriteRead[] = {
    {"system RAM through P1", 0x0C000100, 4, 0xDEADBEEF, 0x8C000100, 4, 0xDEADBEEF},
    {"system RAM through P2", 0x0C000100, 4, 0xDEADBEEF, 0xAC000100, 4, 0xDEADBEEF},
    {"system RAM through P3", 0x0C000100, 4, 0xDEADBEEF, 0xCC000100, 4, 0xDEADBEEF},
    {"system RAM mirror at 0x0E000000", 0x0C000000, 4, 0x01020304, 0x0E000000, 4, 0x01020304},
    {"system RAM upper half", 0x0D000010, 2, 0xBEEF, 0x8F000010, 2, 0xBEEF},
    {"area-10 RAM through P1", 0x0A000040, 4, 0x11223344, 0x8A000040, 4, 0x11223344},
    {"area 11 is the upper half of area-10 RAM", 0x0B000000, 1, 0x5A, 0xAB000000, 1, 0x5A},
    {"texture 64-bit path mirror at area 6", 0x04000200, 4, 0xCAFEF00D, 0x06000200, 4, 0xCAFEF00D},
    {"texture 32-bit path interleaves words", 0x05000004, 4, 0x12345678, 0x04000008, 4, 0x12345678},
    {"texture 32-bit path second bank", 0x05400000, 4, 0x9ABCDEF0, 0x04000004, 4, 0x9ABCDEF0},
    {"texture 32-bit path keeps A&2 for 16 bits", 0x05000006, 2, 0xBEEF, 0x0400000A, 2, 0xBEEF},
    {"texture 32-bit path drops byte writes", 0x05000000, 1, 0x55, 0x04000000, 1, 0},
    {"texture 32-bit path reads bytes", 0x04000008, 4, 0x44332211, 0x05000007, 1, 0x44},
    {"direct texture path in 64-bit mode", 0x11000010, 4, 0x0BADF00D, 0x04000010, 4, 0x0BADF00D},
    {"direct texture path of area 19", 0x13000020, 4, 0x0BADF00D, 0x06000020, 4, 0x0BADF00D},
    {"wave RAM mirror at bit 25", 0x00800000, 4, 0x76543210, 0x02800000, 4, 0x76543210},
    {"wave RAM 16-bit drops bit 0", 0x00800011, 2, 0x1234, 0x00800010, 2, 0x1234},
    {"wave RAM 32-bit drops bits 0-1", 0x00900003, 4, 0xA5A5A5A5, 0x00900000, 4, 0xA5A5A5A5},
    {"SRAM wraps per byte", 0x00207FFE, 4, 0x44332211, 0x00200000, 2, 0x4433},
    {"SRAM wrapped read", 0x00207FFE, 4, 0x44332211, 0x00207FFE, 4, 0x44332211},
    {"SRAM bit-25 mirror is unbacked", 0x02200000, 4, 5, 0x00200000, 4, 0},
    {"unbacked SRAM mirror remembers", 0x02200000, 4, 5, 0x02200000, 4, 5},
    {"BIOS write dropped", 0x00000010, 4, 0xFFFFFFFF, 0x00000010, 4, bios_word(0x10)},
    {"BIOS through P2", 0, 0, 0, 0xA0000020, 4, bios_word(0x20)},
    {"BIOS bit-25 mirror reads 0 after a write", 0x02100000, 4, 7, 0x02100000, 4, 0},
    {"BIOS last bytes", 0, 0, 0, 0x001FFFFC, 4, bios_word(0x1FFFFC)},
    {"unbacked value cut to 16 bits", 0xE4000000, 2, 0xABCD, 0xE4000000, 4, 0xABCD},
    {"unbacked read cut to 8 bits", 0xE4000010, 4, 0x11223344, 0xE4000010, 1, 0x44},
    {"unbacked system area", 0x00400000, 4, 9, 0x00400000, 4, 9},
    {"unbacked near the sound chip", 0x00720000, 4, 3, 0x00720000, 4, 3},
    {"unbacked address never written", 0, 0, 0, 0xF0000000, 4, 0},
    {"TA FIFO window is unmapped", 0x10000000, 4, 0x12345678, 0x10000000, 4, 0},
    {"area 20 has nothing", 0x14000000, 4, 1, 0x14000000, 4, 0},
    {"area 24 is unmapped", 0x18000000, 4, 1, 0x18000000, 4, 0},
    {"area 9 reads 0", 0, 0, 0, 0x09000000, 4, 0},
    {"bit 24 of the system area reads 0", 0x01000000, 4, 1, 0x01000000, 4, 0},
    {"store-queue bytes", 0xE0000024, 4, 0x87654321, 0xE0000025, 1, 0x43},
    {"store-queue word index drops low bits", 0xE0000024, 4, 0x87654321, 0xE0000026, 4, 0x87654321},
    {"store queues repeat every 64 bytes", 0xE0000004, 2, 0x1357, 0xE3FFFFC4, 2, 0x1357},
    {"PVR ID after reset", 0, 0, 0, 0x005F8000, 4, 0x17FD11DB},
    {"PVR 16-bit read gives 0", 0, 0, 0, 0x005F8000, 2, 0},
    {"PVR 8-bit read gives 0", 0, 0, 0, 0x005F8004, 1, 0},
    {"PVR 8-bit write dropped", 0x005F8040, 1, 5, 0x005F8040, 4, 0},
    {"PVR 32-bit write stored", 0x005F8040, 4, 0x00123456, 0x005F8040, 4, 0x00123456},
    {"PVR ID is read-only", 0x005F8000, 4, 0, 0x005F8000, 4, 0x17FD11DB},
    {"PVR through area 8", 0, 0, 0, 0x085F8004, 4, 0x11},
    {"system register after reset", 0, 0, 0, 0x005F6880, 4, 8},
    {"system register through bit 25", 0, 0, 0, 0x025F6880, 4, 8},
    {"system register through area 8", 0, 0, 0, 0x085F689C, 4, 0x0B},
    {"system register narrow read", 0, 0, 0, 0x005F689C, 1, 0x0B},
    {"geometry word A after reset", 0, 0, 0, 0x08800010, 4, 0},
    {"geometry word B after reset", 0, 0, 0, 0x08800030, 4, 0x31},
    {"geometry window narrow read", 0, 0, 0, 0x08800030, 2, 0},
    {"geometry word A written", 0x08800010, 4, 0x77, 0x08800010, 4, 0x77},
    {"geometry narrow write dropped", 0x08800030, 2, 0x77, 0x08800030, 4, 0x31},
    {"geometry identification", 0, 0, 0, 0x08800000, 4, 0xE1AD0000},
    {"ARM reset register after reset", 0, 0, 0, 0x00702C00, 4, 0},
    {"ARM reset register 32-bit", 0x00702C00, 4, 0x0301, 0x00702C00, 4, 0x0301},
    {"ARM reset register video-mode byte", 0x00702C01, 1, 0x02, 0x00702C00, 2, 0x0200},
    {"ARM reset register reset bit", 0x00702C00, 1, 0x01, 0x00702C00, 1, 1},
    {"ARM reset register through bit 25", 0x02702C00, 4, 0x0301, 0x00702C01, 1, 0x03},
    {"sound register plain store", 0x00702804, 2, 0x0012, 0x00702804, 2, 0x0012},
    {"sound register 32-bit write passes the low half", 0x00700004, 4, 0xABCD1234, 0x00700004, 4, 0x1234},
    {"sound register byte", 0x00700005, 1, 0x56, 0x00700004, 2, 0x5600},
    {"DSP work register through the window", 0x00704000, 2, 0x0012, 0x00704000, 2, 0x0012},
    {"DSP work register upper slot reads 0", 0x00704000, 2, 0x0012, 0x00704002, 2, 0},
    {"operand-cache RAM with ORA clear", 0x7C000000, 4, 0x12345678, 0x7C000000, 4, 0},
    {"on-chip register", 0xFF000038, 4, 0xFFFFFFFF, 0xFF000038, 4, 0x1C},
};

TEST_F(MemoryMap, WriteThenRead) {
    for (const WriteRead& c : kWriteRead) {
        SCOPED_TRACE(c.name);
        // Rows reuse addresses, and those expecting 0 for a dropped write need memory that no
        // earlier row has filled.
        b().reset();
        if (c.write_size) write(c.write_address, c.value, c.write_size);
        EXPECT_EQ(read(c.read_address, c.read_size), c.expect);
    }
}

TEST_F(MemoryMap, FetchAndWideAccessesComposeNarrowOnes) {
    b().write32(0x8C000000, 0x11223344);
    b().write32(0x8C000004, 0x55667788);
    // The word at the lower address becomes the low half of the 64-bit value, and write64 splits
    // its value the same way.
    EXPECT_EQ(b().read64(0x8C000000), 0x5566778811223344ull);
    b().write64(0x8C000010, 0x0102030405060708ull);
    EXPECT_EQ(b().read32(0x8C000010), 0x05060708u);
    EXPECT_EQ(b().read32(0x8C000014), 0x01020304u);
    // A fetch through P2 and a data read through the lowest region must meet at the same BIOS
    // bytes.
    EXPECT_EQ(b().fetch16(0xA0000000), b().read16(0x00000000));
}

TEST_F(MemoryMap, UnalignedWordsAtTheEndOfAMemoryStayInside) {
    // The offset is 0x1FFFFFE, two bytes before the end of the 32 MB. 0xDD and 0xCC fit, then 0xBB
    // and 0xAA continue at offset 0 instead of running past the buffer.
    b().write32(0x0DFFFFFE, 0xAABBCCDD);
    EXPECT_EQ(b().system_ram[0x1FFFFFE], 0xDD);
    EXPECT_EQ(b().system_ram[0x1FFFFFF], 0xCC);
    EXPECT_EQ(b().system_ram[0], 0xBB);
    EXPECT_EQ(b().read32(0x0DFFFFFE), 0xAABBCCDDu);
    // Only the lowest byte, 0x04, fits at the end of texture RAM. The other three wrap to its
    // start.
    b().write32(0x04FFFFFF, 0x01020304);
    EXPECT_EQ(b().texture_ram[0xFFFFFF], 0x04);
    EXPECT_EQ(b().texture_ram[0], 0x03);
}

TEST_F(MemoryMap, ShortBiosReadsZeroPastItsEnd) {
    // These boards are built here because the shared one has a full-size image. Bytes beyond the
    // image read 0, even within a word that starts inside it.
    auto small = make_board({0x11, 0x22, 0x33});
    EXPECT_EQ(small->read32(0xA0000000), 0x00332211u);
    EXPECT_EQ(small->read8(0xA0000003), 0u);
    EXPECT_EQ(small->read32(0x001FFFFC), 0u);
    // An empty image must be accepted as well, with every BIOS read giving 0.
    auto none = make_board({});
    EXPECT_EQ(none->read16(0xA0000000), 0u);
}

TEST_F(MemoryMap, SystemLatchSetsBitZeroOnReadAndClearsItOnWrite) {
    EXPECT_EQ(b().read32(0x01018000), 0x0Fu);
    EXPECT_EQ(b().read32(0x01018000), 0x0Fu);
    // The value written does not matter: all ones here and 0 below both clear bit 0. The next read
    // still returns 0x0E and sets the bit, so the read after it returns 0x0F.
    b().write32(0x01018000, 0xFFFFFFFF);
    EXPECT_EQ(b().read32(0x01018000), 0x0Eu);
    EXPECT_EQ(b().read32(0x01018000), 0x0Fu);
    // The P1 and P2 views share the one latch, and byte accesses act on it just as words do.
    b().write8(0x81018000, 0);
    EXPECT_EQ(b().read8(0xA1018000), 0x0Eu);
}

TEST_F(MemoryMap, OperandCacheRamHalvesFollowOix) {
    // Without ORA the window drops writes and reads 0, as a row of the table shows.
    b().write32(0xFF00001C, 0x20);  // CCR.ORA
    b().write8(0x7C000000, 1);
    b().write8(0x7C002000, 2);
    EXPECT_EQ(b().read8(0x7C000000), 1u);
    EXPECT_EQ(b().read8(0x7C002000), 2u) << "bit 13 selects the half";
    EXPECT_EQ(b().read8(0x7C001000), 1u) << "bit 12 is not decoded";
    // Bit 13 no longer counts, so 0x7C002000 now reads the byte stored at 0x7C000000, and
    // 0x7E000000 is the other half.
    b().write32(0xFF00001C, 0xA0);  // ORA + OIX: bit 25 selects the half
    b().write8(0x7C000000, 3);
    EXPECT_EQ(b().read8(0x7C002000), 3u);
    b().write8(0x7E000000, 4);
    EXPECT_EQ(b().read8(0x7C000000), 3u);
    EXPECT_EQ(b().read8(0x7E000000), 4u);
    // 0x11 and 0x22 fill the last two bytes of the half. 0x33 and 0x44 land at its start,
    // replacing the 3 stored there.
    b().write32(0x7C000FFE, 0x44332211);  // wraps inside the 4 KB half
    EXPECT_EQ(b().read16(0x7C000000), 0x4433u);
}

TEST_F(MemoryMap, ClockWindowWritesNeedTheEnable) {
    // The clock is read as two 16-bit halves, the high one at 0x00710000 and the low one at
    // 0x00710004.
    b().aica.clock = 0x00010002;
    EXPECT_EQ(b().read32(0x00710000), 0x0001u);
    EXPECT_EQ(b().read32(0x00710004), 0x0002u);
    b().write32(0x00710004, 0x5678);  // not enabled: dropped
    EXPECT_EQ(b().aica.clock, 0x00010002u);
    // One enable covers a low write followed by a high write. The high half must come last,
    // because writing it ends the enable.
    b().write32(0x00710008, 1);
    b().write32(0x00710004, 0x5678);
    b().write32(0x00710000, 0x1234);
    EXPECT_EQ(b().aica.clock, 0x12345678u);
    b().write32(0x00710000, 0x9999);  // the high write cleared the enable
    EXPECT_EQ(b().aica.clock, 0x12345678u);
}

TEST_F(MemoryMap, ArmResetRegisterStartsAndHoldsTheSoundProcessor) {
    // The register reads 0 after reset, yet the processor is stopped: it is a write with bit 0
    // clear that starts it.
    EXPECT_EQ(b().aica.arm.running, 0);
    b().write32(0x00702C00, 0x0300);
    EXPECT_EQ(b().read32(0x00702C00), 0x0300u);
    EXPECT_EQ(b().aica.arm.running, 1);
    // A marker that shows which of the next two writes resets the registers. Holding keeps it,
    // releasing clears it.
    b().aica.arm.r[0] = 0x1234;
    b().write32(0x00702C00, 0x0301);
    EXPECT_EQ(b().aica.arm.running, 0);
    EXPECT_EQ(b().aica.arm.r[0], 0x1234u) << "holding keeps the registers";
    b().write32(0x00702C00, 0x0300);
    EXPECT_EQ(b().aica.arm.running, 1);
    EXPECT_EQ(b().aica.arm.r[0], 0u) << "releasing a held processor resets it";
}

TEST_F(MemoryMap, WritesStampTheirPages) {
    Board& bd = b();
    // The two counters differ, so a stamp written to the wrong array would be noticed.
    bd.vram_stamp = 7;
    bd.snapshot_stamp = 9;
    // Pages are 4 KB. The 32-bit path stamps the page of the final index, not of the bus offset:
    // 0x800 doubles to 0x1000, which is page 1.
    bd.write32(0x04001000, 1);                                  // 64-bit path, page 1
    bd.write16(0x05000800, 1);                                  // 32-bit path -> index 0x1000
    bd.write32(0x11003000, 1);                                  // direct path, page 3
    EXPECT_EQ(bd.vram_stamps[1], 7u);
    EXPECT_EQ(bd.texture_ram_stamps[1], 9u);
    EXPECT_EQ(bd.vram_stamps[3], 7u);
    EXPECT_EQ(bd.texture_ram_stamps[3], 9u);
    // Page 2 was not written and keeps the 1 it got at reset.
    EXPECT_EQ(bd.vram_stamps[2], 1u);
    bd.write8(0x00805000, 1);
    EXPECT_EQ(bd.wave_ram_stamps[5], 9u);
    bd.write32(0x0B000000, 1);
    // Area 11 starts 16 MB into this memory, and 0x1000000 / 0x1000 is page 0x1000.
    EXPECT_EQ(bd.area10_ram_stamps[0x1000], 9u);
    bd.write32(0x0C002000, 1);
    bd.write8(0x00200000, 1);
    for (uint32_t s : bd.system_ram_stamps) ASSERT_EQ(s, 0u) << "system RAM is stamped only by the recompiler";
}

TEST_F(MemoryMap, WriteTextureRamCopiesAndStampsWholeBlocksOnly) {
    Board& bd = b();
    bd.vram_stamp = 5;
    bd.snapshot_stamp = 6;
    const uint8_t data[3] = {1, 2, 3};
    // Three bytes from 0x1FFF touch the last byte of page 1 and the first two of page 2, so both
    // pages must be stamped.
    bd.write_texture_ram(0x1FFF, data, 3);
    EXPECT_EQ(bd.texture_ram[0x1FFF], 1);
    EXPECT_EQ(bd.texture_ram[0x2001], 3);
    EXPECT_EQ(bd.vram_stamps[1], 5u);
    EXPECT_EQ(bd.vram_stamps[2], 5u);
    EXPECT_EQ(bd.texture_ram_stamps[2], 6u);
    EXPECT_EQ(bd.vram_stamps[3], 1u);
    // A block that does not fit is dropped whole. Not even the two bytes that would fit are
    // copied, and the last page, 4095, keeps its stamp. A start at the very end and a length of 0
    // have no effect either.
    bd.write_texture_ram(Board::kTextureRamBytes - 2, data, 3);  // runs past the end
    bd.write_texture_ram(Board::kTextureRamBytes, data, 1);
    bd.write_texture_ram(0x5000, data, 0);
    EXPECT_EQ(bd.texture_ram[Board::kTextureRamBytes - 2], 0);
    EXPECT_EQ(bd.vram_stamps[4095], 1u);
    EXPECT_EQ(bd.vram_stamps[5], 1u);
    // The limit is inclusive: a block ending exactly at the end of the memory is copied and
    // stamped.
    bd.write_texture_ram(Board::kTextureRamBytes - 1, data, 1);  // last byte fits
    EXPECT_EQ(bd.texture_ram[Board::kTextureRamBytes - 1], 1);
    EXPECT_EQ(bd.vram_stamps[4095], 5u);
}

TEST_F(MemoryMap, SystemRamWritesNotifyTheRecompilerOfWatchedPages) {
    board_test::RecordingRec rec;
    // flags has one entry per 4 KB page of system RAM, and only page 1 is watched.
    rec.flags[1] = 1;
    b().cpu.rec = &rec;
    b().write32(0x8C000FF0, 1);  // page 0 only
    // The write covers 0xFFE to 0x1001. It starts on an unwatched page, so checking the first byte
    // alone would miss it.
    b().write32(0x8C000FFE, 1);  // last byte on page 1
    b().write16(0x0E001000, 1);  // mirror, page 1
    b().write8(0xAC001FFF, 1);
    b().write32(0x8C002000, 1);  // page 2
    // rec is local while the board outlives this test, so the pointer must not remain set.
    b().cpu.rec = nullptr;
    using P = std::pair<uint32_t, uint32_t>;
    // Notices carry the offset in system RAM and the size in bytes, with mirror and region bits
    // removed. The writes at 0xFF0 and 0x2000 leave none.
    EXPECT_EQ(rec.notes, (std::vector<P>{{0xFFE, 4}, {0x1000, 2}, {0x1FFF, 1}}));
}

struct Burst {
    const char* name;
    uint32_t qacr0, qacr1, lmmode0, lmmode1;
    uint32_t address;
};

// Words of a burst: 0xB0000000 + k.
void fill_burst(uint32_t* block) {
    for (uint32_t k = 0; k < 8; ++k) block[k] = 0xB0000000u + k;
}

// Bits 2 to 4 of the QACR value supply address bits 26 to 28, and the store-queue address supplies
// the bits below. With 0x0C, a burst at 0xE0800000 goes to 0x0C800000, offset 0x800000 of system
// RAM.
TEST_F(MemoryMap, StoreQueueBurstsFollowQacr) {
    uint32_t block[8];
    fill_burst(block);
    // The reset comes first so that LMMODE0, memory contents and the dropped-burst count from the
    // previous case are gone before the two QACR registers are loaded.
    auto setup = [&](uint32_t q0, uint32_t q1) {
        b().reset();
        b().write32(0xFF000038, q0);
        b().write32(0xFF00003C, q1);
    };
    // Copies four bytes straight from the backing array, bypassing the bus, so a fault in the read
    // path cannot hide one in the burst. The offset must leave four bytes before the end.
    auto word = [](const base::ZeroedBytes& m, uint32_t at) {
        uint32_t v;
        std::memcpy(&v, m.data() + at, 4);
        return v;
    };
    {
        SCOPED_TRACE("area 4 YUV window: counted and dropped");
        setup(0x10, 0);
        b().store_queue_write(0xE0800000, block);
        EXPECT_EQ(b().dropped_yuv_bursts, 1u);
        EXPECT_EQ(word(b().texture_ram, 0), 0u);
    }
    {
        SCOPED_TRACE("area 3: system RAM with one notice");
        setup(0x0C, 0);
        board_test::RecordingRec rec;
        // 0x800000 / 0x1000 is page 0x800, the one the burst lands on.
        rec.flags[0x800] = 1;
        b().cpu.rec = &rec;
        b().store_queue_write(0xE0800000, block);
        b().cpu.rec = nullptr;
        for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(word(b().system_ram, 0x800000 + 4 * k), block[k]);
        using P = std::pair<uint32_t, uint32_t>;
        // The burst is reported as one 32-byte write, not as eight 4-byte ones.
        EXPECT_EQ(rec.notes, (std::vector<P>{{0x800000, 32}}));
    }
    {
        SCOPED_TRACE("address bit 5 selects QACR1");
        setup(0x10, 0x0C);
        b().store_queue_write(0xE0800020, block);
        EXPECT_EQ(word(b().system_ram, 0x800020), block[0]);
        // QACR0 points at the YUV window here, so a burst routed by the wrong register would have
        // raised this count.
        EXPECT_EQ(b().dropped_yuv_bursts, 0u);
    }
    {
        SCOPED_TRACE("area 4 direct texture, 64-bit mode");
        setup(0x10, 0);
        b().vram_stamp = 3;
        // The target is 0x11001040. In 64-bit mode the words stay adjacent from offset 0x1040, on
        // page 1.
        b().store_queue_write(0xE1001040, block);
        for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(word(b().texture_ram, 0x1040 + 4 * k), block[k]);
        EXPECT_EQ(b().vram_stamps[1], 3u);
    }
    {
        SCOPED_TRACE("area 4 direct texture, 32-bit mode via LMMODE0");
        setup(0x10, 0);
        b().write32(0x005F6884, 1);
        b().store_queue_write(0xE1000040, block);
        // In 32-bit mode offset 0x40 doubles to 0x80, and successive words are 8 bytes apart
        // because the words between belong to the other half.
        for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(word(b().texture_ram, 0x80 + 8 * k), block[k]);
    }
    {
        SCOPED_TRACE("area 4 direct texture, bit 25 selects LMMODE1");
        setup(0x10, 0);
        // The target is 0x13000040. LMMODE1 is still 0, so the words stay adjacent even though
        // LMMODE0 asks for the 32-bit layout.
        b().write32(0x005F6884, 1);
        b().store_queue_write(0xE3000040, block);
        EXPECT_EQ(word(b().texture_ram, 0x40), block[0]);
        EXPECT_EQ(word(b().texture_ram, 0x44), block[1]);
    }
    {
        SCOPED_TRACE("area 2 with bit 25: area-10 RAM");
        // 0x08 gives 0x08000000, and bit 25 of the burst address raises it to 0x0A001100, which is
        // offset 0x1100 on page 1.
        setup(0x08, 0);
        b().snapshot_stamp = 4;
        b().store_queue_write(0xE2001100, block);
        for (uint32_t k = 0; k < 8; ++k) EXPECT_EQ(word(b().area10_ram, 0x1100 + 4 * k), block[k]);
        EXPECT_EQ(b().area10_ram_stamps[1], 4u);
    }
    {
        SCOPED_TRACE("area 0: eight word writes through the map (SRAM)");
        setup(0, 0);
        b().store_queue_write(0xE0200000, block);
        // The first and last words are enough to show that the burst covered all 32 bytes in
        // ascending order.
        EXPECT_EQ(b().read32(0x00200000), block[0]);
        EXPECT_EQ(b().read32(0x0020001C), block[7]);
    }
    {
        SCOPED_TRACE("area 1: word writes reach the 64-bit texture path");
        setup(0x04, 0);
        // The target is 0x04000100, so the words reach texture RAM at the same offset, with no
        // interleaving.
        b().store_queue_write(0xE0000100, block);
        EXPECT_EQ(word(b().texture_ram, 0x100), block[0]);
    }
}

}  // namespace
