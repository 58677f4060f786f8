// DIMM board commands, the start-up configuration in system RAM and the
// once-a-second network status.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/system/holly.h"

namespace {

using naomi2::Board;
using naomi2::Holly;
using naomi2::MediaBoard;

// Drives the DIMM side of a whole Board through bus writes and reads the replies back from the
// media registers, the external interrupt bit and system RAM. Commands go through command(), which
// runs them at once, while requests left in the RAM word at 0x0C01FC08 are served by the network
// event, which fire_network calls by hand. Both raise the same interrupt, and the event serves
// nothing while it is pending, so tests call clear_irq between a command or served request and the
// next one.
struct Dimm {
    std::unique_ptr<Board> b;
    MediaBoard& m;

    // b is declared before m because m refers into the Board that b owns. The image is in place
    // before the reset runs.
    explicit Dimm(size_t rom_size, std::vector<uint8_t> serial = {})
        : b(std::make_unique<Board>(std::vector<uint8_t>{}, serial, std::vector<uint8_t>{})), m(b->media) {
        m.gdrom = true;
        m.rom.assign(rom_size, 0);
        b->reset();
    }
    // The first write stores the command, and writing 0 to the second register runs it. clear_irq
    // writes 0x0101 to that same register.
    void command(uint16_t c) {
        b->write16(0xA05F703C, c);
        b->write16(0xA05F704C, 0x0000);
    }
    // Command blocks lie 0x1000 bytes apart in the last 8 MB of the image, so the image must be at
    // least that large. In a 16 MB image block 5 starts at 0x805000, with both words stored low
    // byte first.
    void put_block(uint32_t index, uint32_t sub, uint32_t arg) {
        uint64_t at = m.rom.size() - 0x800000 + index * 0x1000;
        for (int k = 0; k < 4; ++k) {
            m.rom[at + k] = uint8_t(sub >> (8 * k));
            m.rom[at + 4 + k] = uint8_t(arg >> (8 * k));
        }
    }
    bool irq() const { return (b->holly.istext & Holly::ISTEXT_MEDIA) != 0; }
    void clear_irq() { b->write16(0xA05F704C, 0x0101); }
    // Only the low 24 bits are kept, so the tests can pass 0x0C01FC08 and reach it through
    // 0x8C01FC08.
    uint32_t ram32(uint32_t a) { return b->read32(0x8C000000 | (a & 0xFFFFFF)); }
    void set_ram32(uint32_t a, uint32_t v) { b->write32(0x8C000000 | (a & 0xFFFFFF), v); }
    std::string ram_text(uint32_t a, size_t n) {
        return std::string(reinterpret_cast<const char*>(b->system_ram.data() + (a & 0xFFFFFF)), n);
    }
    // Calls the slot's callback directly: no time passes and the slot need not be armed. The
    // result is the delay until the next firing.
    int fire_network() { return b->scheduler.slots[MediaBoard::kNetworkSlot].callback(0, 0); }
};

TEST(DimmCommands, GroupOneAnswersTheBlocksArgument) {
    struct Case {
        uint32_t sub;
        uint16_t offset;
    };
    // The low byte of 0x2005 picks block 5. Codes 3 and 23 answer with the argument's low half,
    // 0x5678; the other codes tried answer 0.
    for (Case c : {Case{3, 0x5678}, Case{5, 0}, Case{23, 0x5678}, Case{24, 0}, Case{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(c.sub);
        Dimm d(0x1000000);
        d.put_block(5, c.sub, 0x12345678);
        d.command(0x2005);
        EXPECT_EQ(d.m.dimm_command, 0x24FF);
        EXPECT_EQ(d.m.dimm_offset, c.offset);
        EXPECT_EQ(d.m.dimm_param_low, 0xFFFF);
        EXPECT_EQ(d.m.dimm_param_high, 0xFFFF);
        EXPECT_TRUE(d.irq());
        EXPECT_EQ(d.b->read16(0xA05F704C), 0x0011u);
    }
}

TEST(DimmCommands, BlockOutsideASmallImageAnswersZero) {
    Dimm d(0x1000);
    d.m.rom.assign(0x1000, 0x03);
    // For a 4 KB image the block address 0x1000 - 0x800000 + 0xFF000 is negative, so there is no
    // block to read, yet the command must still answer.
    d.command(0x20FF);
    EXPECT_EQ(d.m.dimm_command, 0x24FF);
    EXPECT_EQ(d.m.dimm_offset, 0);
    EXPECT_TRUE(d.irq());
}

TEST(DimmCommands, GroupsTwoAndThreeAndTheSilentGroupZero) {
    struct Case {
        uint16_t command;
        bool answers;
        uint16_t reply;
    };
    // Shifting right by 13 gives the group: 0x7E01 is in group 3 and 0x1C00 in group 0. An answer
    // adds 4 to the high byte and sets the low one to 0xFF, so 0x7E01 becomes 0x82FF.
    for (Case c : {Case{0x6000, true, 0x64FF}, Case{0x4123, true, 0x44FF}, Case{0x7E01, true, 0x82FF},
                   Case{0x1C00, false, 0x1C00}, Case{0x0000, false, 0x0000}}) {
        SCOPED_TRACE(c.command);
        Dimm d(0x1000000);
        // A nonzero offset beforehand shows that a silent command leaves it alone, while an
        // answered one clears it.
        d.m.dimm_offset = 0x1111;
        d.command(c.command);
        EXPECT_EQ(d.m.dimm_command, c.reply);
        EXPECT_EQ(d.irq(), c.answers);
        EXPECT_EQ(d.m.dimm_offset, c.answers ? 0 : 0x1111);
        EXPECT_FALSE(d.b->scheduler.armed(MediaBoard::kNetworkSlot));
    }
}

TEST(DimmCommands, StartUpWritesTheConfiguration) {
    std::vector<uint8_t> serial(132);
    for (size_t i = 0; i < serial.size(); ++i) serial[i] = uint8_t(i);
    Dimm d(0x4000000, serial);
    // The fill makes words that the command skips visible: they must still read 0xDEADBEEF in the
    // table.
    for (uint32_t a = 0x0C01FC00; a < 0x0C01FCA0; a += 4) d.set_ram32(a, 0xDEADBEEF);
    d.command(0x1E00);
    EXPECT_EQ(d.m.dimm_command, 0x8600);
    EXPECT_EQ(d.m.dimm_offset, 0);
    EXPECT_EQ(d.m.dimm_param_low, 0);
    EXPECT_EQ(d.m.dimm_param_high, 0x0C00);
    EXPECT_TRUE(d.irq());
    EXPECT_TRUE(d.b->scheduler.armed(MediaBoard::kNetworkSlot));
    EXPECT_EQ(uint32_t(d.b->scheduler.slots[MediaBoard::kNetworkSlot].due - d.b->scheduler.slots[MediaBoard::kNetworkSlot].last),
              200000000u);
    // The serial data holds its own index in each byte, so 0x37363534 at 0x0C01FC40 shows that the
    // 16 bytes copied there start at serial offset 52.
    const std::pair<uint32_t, uint32_t> table[] = {
        {0x0C01FC04, 0x70010030}, {0x0C01FC08, 0xDEADBEEF}, {0x0C01FC0C, 0x03170264}, {0x0C01FC10, 0},
        {0x0C01FC14, 1},          {0x0C01FC18, 0x00010002}, {0x0C01FC1C, 0xDEADBEEF}, {0x0C01FC20, 0x00078000},
        {0x0C01FC24, 0x003E000A}, {0x0C01FC28, 0x0018077F}, {0x0C01FC2C, 0x00010014}, {0x0C01FC30, 0xDEADBEEF},
        {0x0C01FC40, 0x37363534}, {0x0C01FC44, 0x3B3A3938}, {0x0C01FC48, 0x3F3E3D3C}, {0x0C01FC4C, 0x43424140},
        {0x0C01FC50, 0xDEADBEEF}, {0x0C01FC60, 0x0101A8C0}, {0x0C01FC64, 0x00FFFFFF}, {0x0C01FC68, 0xFE01A8C0},
        {0x0C01FC6C, 0xFE01A8C0}, {0x0C01FC74, 0},          {0x0C01FC94, 0},          {0x0C01FC98, 0xDEADBEEF},
    };
    for (auto [a, v] : table) EXPECT_EQ(d.ram32(a), v) << std::hex << a;
    // The value is left open; the test only requires that the word was overwritten.
    EXPECT_NE(d.ram32(0x0C01FC70), 0xDEADBEEFu) << "a resolver address";

    // The memory-size word by image size.
    struct Size {
        size_t bytes;
        uint32_t word;
    };
    // The low 12 bits are the image size in megabytes minus 16: 64 MB gives 0x030, 16 MB gives 0,
    // and 8 MB gives -8, which is 0xFF8.
    for (Size s : {Size{0x1000000, 0x70010000}, Size{0x800000, 0x70010FF8}}) {
        Dimm e(s.bytes);
        e.command(0x1E00);
        EXPECT_EQ(e.ram32(0x0C01FC04), s.word) << s.bytes;
    }
}

TEST(DimmCommands, ResetDisarmsTheNetworkEvent) {
    Dimm d(0x1000000);
    d.command(0x1E00);
    ASSERT_TRUE(d.b->scheduler.armed(MediaBoard::kNetworkSlot));
    d.m.reset();
    EXPECT_FALSE(d.b->scheduler.armed(MediaBoard::kNetworkSlot));
}

TEST(DimmNetwork, RequestsAreServedOneAFiringInOrder) {
    Dimm d(0x1000000);
    d.command(0x1E00);
    d.clear_irq();
    // Filling the text area with tildes shows where each text and its closing NUL end.
    for (uint32_t a = 0x0C01FD00; a < 0x0C01FD50; a += 4) d.set_ram32(a, 0x7E7E7E7E);
    d.set_ram32(0x0C01FC08, 0x00020001);
    EXPECT_EQ(d.fire_network(), 200000000);
    // Command and offset together hold the address of the request word: 0x8C01 and 0xFC08 make
    // 0x8C01FC08.
    EXPECT_EQ(d.m.dimm_command, 0x8C01);
    EXPECT_EQ(d.m.dimm_offset, 0xFC08);
    EXPECT_TRUE(d.irq());
    EXPECT_EQ(d.ram32(0x0C01FC08), 0x00020000u);
    EXPECT_EQ(d.ram32(0x0C01FC0C), 0x0317A264u);
    // Texts start 16 bytes apart. This one fills all 16, so its NUL lands on the next text's first
    // byte and is overwritten.
    EXPECT_EQ(d.ram_text(0x0C01FD00, 16), "CHECKING DIMM BD");
    EXPECT_EQ(d.ram_text(0x0C01FD10, 16), std::string("DIMM0 - GOOD\0~~~", 16)) << "NUL, then the old bytes";
    EXPECT_EQ(d.ram_text(0x0C01FD20, 13), std::string("DIMM1 - GOOD\0", 13));
    EXPECT_EQ(d.ram_text(0x0C01FD30, 17), std::string("--- COMPLETED---\0", 17));
    EXPECT_EQ(d.ram_text(0x0C01FD41, 3), "~~~");

    // Pending: nothing changes, a second later again.
    d.m.dimm_command = 0x1234;
    EXPECT_EQ(d.fire_network(), 200000000);
    EXPECT_EQ(d.m.dimm_command, 0x1234);
    EXPECT_EQ(d.ram32(0x0C01FC08), 0x00020000u);

    d.clear_irq();
    EXPECT_EQ(d.fire_network(), 200000000);
    EXPECT_EQ(d.ram32(0x0C01FC08), 0u);
    EXPECT_EQ(d.ram32(0x0C01FC0C), 0x03170264u);
    EXPECT_EQ(d.ram_text(0x0C01FD00, 16), "CHECKING NETWORK") << "its NUL is under the next text";
    EXPECT_EQ(d.ram_text(0x0C01FD10, 11), std::string("NO NETWORK\0", 11));
    EXPECT_EQ(d.ram_text(0x0C01FD20, 17), std::string("--- COMPLETED---\0", 17));
}

TEST(DimmNetwork, EachRequestBitAndTheRest) {
    struct Case {
        uint32_t flags, after, status;
    };
    // One bit is served per firing, the lowest first: 0x00010440 loses bit 6 and keeps bits 10 and
    // 16. Flags without a known bit are cleared whole with status 0x03170100, and zero flags leave
    // the status untouched.
    const Case cases[] = {
        {0x00000041, 0x00000040, 0x0317A264}, {0x00010440, 0x00010400, 0x03170264},
        {0x00010400, 0x00010000, 0x03170264}, {0x00030000, 0x00020000, 0x03170264},
        {0x80000000, 0x00000000, 0x03170100}, {0x00000000, 0x00000000, 0xDEADBEEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Dimm d(0x1000000);
        d.set_ram32(0x0C01FC0C, 0xDEADBEEF);
        d.set_ram32(0x0C01FC60, 0);
        d.set_ram32(0x0C01FC08, c.flags);
        EXPECT_EQ(d.fire_network(), 200000000);
        EXPECT_EQ(d.ram32(0x0C01FC08), c.after);
        EXPECT_EQ(d.ram32(0x0C01FC0C), c.status);
        // The word at 0x0C01FC60 is rewritten only when bit 6 is the one served; in 0x41 bit 0
        // goes first, so it stays 0.
        EXPECT_EQ(d.ram32(0x0C01FC60), (c.flags & 0x41) == 0x40 ? 0x0101A8C0u : 0u);
    }
}

TEST(DimmNetwork, WithoutBusHooksTheEventStops) {
    MediaBoard m;
    m.gdrom = true;
    // A result of 0 ends the repetition, where a served or waiting event returns 200000000.
    EXPECT_EQ(m.network_event(0, 0), 0);
}

TEST(DimmNetwork, EventFiresOnceASecondThroughTheScheduler) {
    Dimm d(0x1000000);
    d.command(0x1E00);
    // The start-up command leaves its interrupt pending, which would make the event skip the
    // request.
    d.clear_irq();
    d.set_ram32(0x0C01FC08, 0x00000001);
    const uint64_t t0 = d.b->scheduler.now();
    while (d.b->scheduler.now() < t0 + 200000000 + 448) d.b->tick();
    EXPECT_EQ(d.m.dimm_command, 0x8C01);
    EXPECT_EQ(d.ram32(0x0C01FC08), 0u);
    EXPECT_TRUE(d.b->scheduler.armed(MediaBoard::kNetworkSlot));
}

}  // namespace

