// The media board's register block: the data port and its address
// mappings, offsets and counts, DIMM registers and status words.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board.h"
#include "board/media/media_board.h"

namespace {

using naomi2::MediaBoard;

constexpr uint32_t kBase = 0x05F7000;

// Folds the higher address bytes into the value, so images that differ by whole megabytes are told
// apart: offset 0x400000 gives 0x1A and 0x800000 gives 0xDA.
uint8_t pattern(uint64_t i) { return uint8_t(i ^ (i >> 8) ^ (i >> 16) ^ (i >> 24) ^ 0x5A); }

void fill(MediaBoard& m, size_t size) {
    m.rom.resize(size);
    for (size_t i = 0; i < size; ++i) m.rom[i] = pattern(i);
}

// The word the data port should return for image offset i: low byte first, as the board assembles
// it.
uint16_t word_at(uint64_t i) { return uint16_t(pattern(i) | pattern(i + 1) << 8); }

// Sets both halves of the offset, since a write to one leaves the other as it was. The cases keep
// bit 31 clear, because bit 15 of the high half turns on auto-increment.
uint32_t read_port(MediaBoard& m, uint32_t pio) {
    m.write(kBase + MediaBoard::PIO_OFFSET_HIGH, pio >> 16, 2);
    m.write(kBase + MediaBoard::PIO_OFFSET_LOW, pio & 0xFFFF, 2);
    return m.read(kBase + MediaBoard::PIO_DATA);
}

// In m2 mode the offset splits into 4 MB pages placed 8 MB apart. 0x00BFFFFE is page 2, byte
// 0x3FFFFE, so it maps to 2 * 0x800000 + 0x3FFFFE = 0x13FFFFE. Bit 29 turns this off. DIMM memory
// wraps instead: 0x04000010 in 0x4000000 bytes is 0x10.
TEST(MediaRegisters, DataPortAddressing) {
    struct Case {
        const char* what;
        bool gdrom, m2;
        size_t size;
        uint32_t pio;
        // The image offset expected behind the port. A word that does not fit completely counts as
        // missing, even when its first byte exists.
        int64_t word_at;  // -1: 0xFFFF
    };
    const Case cases[] = {
        {"DIMM wraps at its size", true, false, 0x4000000, 0x04000010, 0x10},
        {"DIMM last word", true, false, 0x4000000, 0x03FFFFFE, 0x3FFFFFE},
        {"m2 page 1 maps 8 MB up", false, true, 0x1400000, 0x00400000, 0x800000},
        {"m2 end of a page", false, true, 0x1400000, 0x00BFFFFE, 0x13FFFFE},
        {"m2 one byte left in the page", false, true, 0x1400000, 0x00BFFFFF, -1},
        {"m2 linear with bit 29", false, true, 0x1400000, 0x20400000, 0x400000},
        {"m2 past the image", false, true, 0x1400000, 0x01400000, -1},
        {"m2 linear past the image", false, true, 0x1400000, 0x21400000, -1},
        {"cartridge linear", false, false, 0x100000, 0x000FFFFE, 0xFFFFE},
        {"cartridge short read at the end", false, false, 0x100000, 0x000FFFFF, -1},
        {"cartridge past the end", false, false, 0x100000, 0x7FFF0000, -1},
        {"empty DIMM memory", true, false, 0, 0x00000000, -1},
        {"empty cartridge", false, false, 0, 0x00000000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MediaBoard m;
        fill(m, c.size);
        m.gdrom = c.gdrom;
        m.m2 = c.m2;
        m.reset();
        EXPECT_EQ(read_port(m, c.pio), c.word_at < 0 ? 0xFFFFu : word_at(uint64_t(c.word_at)));
        EXPECT_EQ(m.pio_offset, c.pio & 0x7FFFFFFF) << "no auto-increment: the offset stays";
    }
}

TEST(MediaRegisters, OffsetRegistersAndAutoIncrement) {
    MediaBoard m;
    fill(m, 0x1000);
    m.reset();
    // Bit 15 is the auto-increment flag and does not enter the offset: 0x8123 gives 0x0123 in the
    // upper half. The read puts the flag back.
    m.write(kBase + 0x00, 0x8123, 2);
    EXPECT_TRUE(m.auto_increment);
    EXPECT_EQ(m.pio_offset, 0x01230000u);
    EXPECT_EQ(m.read(kBase + 0x00), 0x8123u);
    m.write(kBase + 0x04, 0x0010, 2);
    EXPECT_EQ(m.read(kBase + 0x04), 0x0010u);
    EXPECT_EQ(m.pio_offset, 0x01230010u);
    // Clears both the flag and the upper half, while the lower half keeps 0x0010. The read that
    // follows must therefore leave the offset at 0x10.
    m.write(kBase + 0x00, 0x0000, 2);
    m.read(kBase + 0x08);
    EXPECT_EQ(m.pio_offset, 0x10u) << "auto-increment cleared";

    // The upper half of the DMA offset holds 15 bits, so the top bit is lost.
    m.write(kBase + 0x0C, 0xFFFF, 2);
    EXPECT_EQ(m.read(kBase + 0x0C), 0x7FFFu);
    m.write(kBase + 0x10, 0x1234, 2);
    EXPECT_EQ(m.dma_offset, 0x7FFF1234u);
    m.write(kBase + 0x14, 0x12345678, 4);
    EXPECT_EQ(m.dma_count, 0x12345678u);
}

TEST(MediaRegisters, ResetValuesAndTheCountOnlyOnM2) {
    for (bool gdrom : {false, true})
        for (bool m2 : {false, true}) {
            // A board is a DIMM board, an m2 cartridge or a plain cartridge; the two flags are not
            // tested together.
            if (gdrom && m2) continue;
            MediaBoard m;
            m.gdrom = gdrom;
            m.m2 = m2;
            int disarmed = 0;
            // Counts just the calls that pass -1, the value that disarms the event, so the
            // expected 1 means that reset does this once.
            m.arm_network_event = [&](int32_t d) { disarmed += d == -1; };
            m.pio_offset = 5;
            m.auto_increment = true;
            m.dimm_command = 7;
            m.reset();
            EXPECT_EQ(disarmed, 1);
            EXPECT_EQ(m.read(kBase + 0x10), 0x0500u);
            EXPECT_EQ(m.read(kBase + 0x0C), 0u);
            EXPECT_EQ(m.read(kBase + 0x14), m2 ? 0xFFFFu : 0u);
            EXPECT_EQ(m.read(kBase + 0x00), 0u);
            EXPECT_EQ(m.dimm_command, 0);
        }
}

TEST(MediaRegisters, UnlistedOffsetsAndFixedWords) {
    MediaBoard m;
    m.reset();
    // The list includes offsets between two registers, such as 0x02 and 0x09, which must not fall
    // through to a neighbour.
    for (uint32_t off : {0x02u, 0x09u, 0x18u, 0x38u, 0x58u, 0x74u, 0x80u, 0xFCu}) EXPECT_EQ(m.read(kBase + off), 0xFFFFu) << off;
    for (uint32_t off : {0x50u, 0x54u, 0x78u}) EXPECT_EQ(m.read(kBase + off), 1u) << off;
    EXPECT_EQ(m.read(kBase + 0x7C), 0u) << "no EEPROM";
    m.write(kBase + 0x78, 0, 2);  // ignored without an EEPROM
}

TEST(MediaRegisters, CartridgeIgnoresDimmRegistersAndDataWrites) {
    MediaBoard m;
    fill(m, 0x1000);
    const std::vector<uint8_t> before = m.rom;
    int irqs = 0;
    m.irq = [&](bool) { ++irqs; };
    m.reset();
    for (uint32_t off : {0x3Cu, 0x40u, 0x44u, 0x48u}) EXPECT_EQ(m.read(kBase + off), 0xFFFFu);
    EXPECT_EQ(m.read(kBase + 0x4C), 0x7FFFu);
    // On a DIMM board this write would reach the interrupt hook, as the status word test below
    // shows. A cartridge must not call it.
    m.write(kBase + 0x4C, 0x100, 2);
    EXPECT_EQ(irqs, 0);
    m.write(kBase + 0x00, 0x8000, 2);
    m.write(kBase + 0x08, 0xBEEF, 2);
    EXPECT_EQ(m.rom, before);
    EXPECT_EQ(m.pio_offset, 2u) << "a cartridge write still advances the port";
}

TEST(MediaRegisters, DimmDataWritesWrapAndStopAtTheEnd) {
    MediaBoard m;
    m.gdrom = true;
    m.rom.assign(0x1000, 0);
    m.reset();
    m.write(kBase + 0x00, 0x8000, 2);
    // The memory is 0x1000 bytes, so 0x1FFE modulo 0x1000 gives 0xFFE, two bytes before the end.
    m.write(kBase + 0x04, 0x1FFE, 2);  // wraps to 0xFFE
    // Four bytes from 0xFFE: DD and CC fit, while BB and AA fall beyond the end and are dropped.
    m.write(kBase + 0x08, 0xAABBCCDD, 4);
    EXPECT_EQ(m.rom[0xFFE], 0xDD);
    EXPECT_EQ(m.rom[0xFFF], 0xCC);
    EXPECT_EQ(m.rom[0], 0) << "cut at the end, not wrapped";
    // The port moves on by two even after a four-byte write, and the register keeps the unwrapped
    // value: 0x1FFE + 2.
    EXPECT_EQ(m.pio_offset, 0x2000u);
    // Offset 0x2000 wraps to 0, so this byte lands at the start. Wrapping applies to where a write
    // begins, not to the bytes within it.
    m.write(kBase + 0x08, 0x11, 1);
    EXPECT_EQ(m.rom[0], 0x11);

    MediaBoard empty;
    empty.gdrom = true;
    empty.reset();
    empty.write(kBase + 0x08, 0x1234, 2);  // nothing to write into
    EXPECT_TRUE(empty.rom.empty());
}

TEST(MediaRegisters, DimmStatusWordAndInterruptClear) {
    MediaBoard m;
    m.gdrom = true;
    m.rom.assign(0x1000000, 0);
    m.reset();
    EXPECT_EQ(m.read(kBase + 0x4C), 0x0111u) << "no irq_pending hook";
    bool pending = true;
    std::vector<bool> calls;
    m.irq = [&](bool level) {
        pending = level;
        calls.push_back(level);
    };
    m.irq_pending = [&] { return pending; };
    // Bit 8 is low while an interrupt is pending: 0x0011 against 0x0111. Without the hook the
    // board reads as having none pending.
    EXPECT_EQ(m.read(kBase + 0x4C), 0x0011u);
    m.write(kBase + 0x4C, 0x0101, 2);  // clear only: bit 0 set runs nothing
    EXPECT_EQ(calls, std::vector<bool>{false});
    EXPECT_EQ(m.read(kBase + 0x4C), 0x0111u);
    m.write(kBase + 0x3C, 0x6000, 2);
    m.write(kBase + 0x4C, 0x0100, 2);  // clear, then run the command
    // The first false is from the earlier clear. The second write lowers the line before the
    // command runs, and the command raises it again within the same write. In the reverse order
    // the completion would be lost.
    EXPECT_EQ(calls, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(m.read(kBase + 0x3C), 0x64FFu);
}

TEST(MediaRegisters, ByteReadOfTheDataPortStillAdvancesByTwo) {
    // MediaBoard::read takes no width, so narrowing and widening can be seen only through the
    // board's own accessors.
    auto b = std::make_unique<naomi2::Board>(std::vector<uint8_t>{}, std::vector<uint8_t>{},
                                             std::vector<uint8_t>{});
    fill(b->media, 0x1000);
    b->reset();
    b->write16(0xA05F7000, 0x8000);
    b->write16(0xA05F7004, 0x0100);
    // The byte read returns the low half of the word at 0x100 and drops the high half. The offset
    // still becomes 0x102, so the next read starts at the following word.
    EXPECT_EQ(b->read8(0xA05F7008), pattern(0x100));
    EXPECT_EQ(b->media.pio_offset, 0x102u);
    EXPECT_EQ(b->read32(0xA05F7008), word_at(0x102)) << "wider reads see the word zero-extended";
    EXPECT_EQ(b->media.pio_offset, 0x104u);
}

}  // namespace
