// Arcade settings in the backup block, the system block and the backup repair.
#include <gtest/gtest.h>

#include <cstring>

#include "game/vf4.h"
#include "tests/game/game_rig.h"

namespace {

using game_test::Rig;
using naomi2::Vf4Version;

// Builds backup blocks, system blocks and game images in memory, runs the settings code on them
// and checks the bytes, CRCs and return values that result. backup_with and system_block_for make
// blocks whose CRC matches; tests then alter single bytes or lengths to see what is accepted,
// rewritten or refused. Both kinds of block hold their data twice, so writes are checked in both
// copies. A test that changes data under a CRC has to store a new one, or the block counts as
// invalid.
void put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
uint16_t get16(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// A backup image with a valid block of `length` bytes whose copy 1 byte i is i * 3.
std::vector<uint8_t> backup_with(uint32_t length) {
    std::vector<uint8_t> b(0x8000, 0);
    put32(&b[0x200], length);
    put32(&b[0x1FC], length);
    // The bound keeps both copies inside the 0x8000 bytes: (0x8000 - 0x218) / 2 = 16116 is the
    // longest length that gets filled. Beyond it the data stays zero, but lengths and CRCs are
    // still stored, so a reader has to reject such a block by its length.
    for (uint32_t i = 0; i < length && 0x218 + 2 * length <= b.size(); ++i) {
        b[0x218 + i] = uint8_t(i * 3);
        b[0x218 + length + i] = uint8_t(i * 3);
    }
    // The CRC covers copy 1 only and is stored twice. The length fields lie outside it, so
    // changing them needs no new CRC.
    const uint16_t crc = naomi2::backup_crc16(&b[0x218], int32_t(length));
    put16(&b[0x1F8], crc);
    put16(&b[0x208], crc);
    return b;
}

TEST(BackupCrc, SumForm) {
    EXPECT_EQ(naomi2::backup_crc16(reinterpret_cast<const uint8_t*>("abc"), 3), 0x2D56);
    // With nothing to sum the result is the fixed start value. The length is signed, and a
    // negative one counts as empty.
    EXPECT_EQ(naomi2::backup_crc16(nullptr, 0), 0xAC78);
    EXPECT_EQ(naomi2::backup_crc16(nullptr, -4), 0xAC78);
}

TEST(ArcadeSettings, ReadAndWriteAtEachVersionsOffsets) {
    const auto later = game_test::game_image(naomi2::kSerialBhx);
    const auto first = game_test::game_image(naomi2::kSerialBdm);
    auto b = backup_with(0x100);
    naomi2::GameSettings s;
    ASSERT_TRUE(naomi2::game_settings_read(later.data(), later.data() + later.size(), b.data(), s));
    // Each byte of the block is three times its offset, so the value read tells which offset was
    // used: 0x0B * 3 = 33 for this serial, 0x08 * 3 = 24 for the first version below.
    EXPECT_EQ(s[naomi2::Setting::difficulty], 0x0B * 3);
    EXPECT_EQ(s[naomi2::Setting::versus_finish], 0x0F * 3);
    ASSERT_TRUE(naomi2::game_settings_read(first.data(), first.data() + first.size(), b.data(), s));
    EXPECT_EQ(s[naomi2::Setting::difficulty], 0x08 * 3);
    EXPECT_EQ(s[naomi2::Setting::rounds_player], 0x02 * 3);

    naomi2::GameSettings w;
    // Starting from each setting's minimum makes the whole set valid, so difficulty is the one
    // value out of range in this write.
    for (int i = 0; i < naomi2::kSettingCount; ++i) w.value[i] = naomi2::game_setting_ranges()[i].min;
    w[naomi2::Setting::difficulty] = 5;  // out of range: left as it is
    w[naomi2::Setting::rounds_cpu] = 4;
    ASSERT_TRUE(naomi2::game_settings_write(later.data(), later.data() + later.size(), b.data(), w));
    // One bad value does not fail the call: difficulty keeps its old 33 while the other settings
    // are stored.
    EXPECT_EQ(b[0x218 + 0x0B], 0x0B * 3);
    EXPECT_EQ(b[0x218 + 0x06], 4);
    EXPECT_EQ(b[0x218 + 0x100 + 0x06], 4);
    // The write has to renew the CRC over the changed copy 1; under the old one the read below
    // would refuse the block.
    const uint16_t crc = naomi2::backup_crc16(&b[0x218], 0x100);
    EXPECT_EQ(get16(&b[0x1F8]), crc);
    EXPECT_EQ(get16(&b[0x208]), crc);
    ASSERT_TRUE(naomi2::game_settings_read(later.data(), later.data() + later.size(), b.data(), s));
    EXPECT_EQ(s[naomi2::Setting::rounds_cpu], 4);

    // A serial without known offsets: even a valid block is not read.
    const auto other = game_test::game_image(0x00585858);
    EXPECT_FALSE(naomi2::game_settings_read(other.data(), other.data() + other.size(), b.data(), s));
}

TEST(ArcadeSettings, InvalidBlocksAreNeitherReadNorWritten) {
    const auto img = game_test::game_image(naomi2::kSerialBfb);
    naomi2::GameSettings s;
    // An all-zero backup has length 0, which is no valid block. The write refuses it and leaves
    // every byte zero.
    std::vector<uint8_t> zero(0x8000, 0);
    EXPECT_FALSE(naomi2::game_settings_read(img.data(), img.data() + img.size(), zero.data(), s));
    EXPECT_FALSE(naomi2::game_settings_write(img.data(), img.data() + img.size(), zero.data(), s));
    EXPECT_TRUE(std::all_of(zero.begin(), zero.end(), [](uint8_t v) { return v == 0; }));
    // 0x218 + 2 * 16116 = 0x8000, so both copies end exactly at the end of the backup; one byte
    // more per copy would run two bytes past it.
    auto longest = backup_with(16116);
    EXPECT_TRUE(naomi2::game_settings_read(img.data(), img.data() + img.size(), longest.data(), s));
    auto too_long = backup_with(16117);
    EXPECT_FALSE(naomi2::game_settings_read(img.data(), img.data() + img.size(), too_long.data(), s));
    auto bad_crc = backup_with(0x40);
    // One bit of copy 1 changes under the stored CRC. The write must not go ahead, because a new
    // CRC would make the damaged byte look valid.
    bad_crc[0x218 + 1] ^= 1;
    const auto kept = bad_crc;
    EXPECT_FALSE(naomi2::game_settings_write(img.data(), img.data() + img.size(), bad_crc.data(), s));
    EXPECT_TRUE(bad_crc == kept);
}

// The system block, as the game reads it: CRC, 16 data bytes, twice.
std::vector<uint8_t> system_block_for(uint32_t serial, uint8_t byte6, uint8_t byte7) {
    // Bytes 1 to 4 hold the serial, lowest byte first.
    uint8_t d[16] = {0x10, uint8_t(serial), uint8_t(serial >> 8), uint8_t(serial >> 16), uint8_t(serial >> 24),
                     9,    byte6,          byte7,               1,    1, 1, 0, 0x11, 0x11, 0x11, 0x11};
    // Each copy takes 18 bytes, 2 of CRC and 16 of data, so the two end at byte 36. The 0xEE
    // filler behind them shows a write that runs too far.
    std::vector<uint8_t> e(128, 0xEE);
    for (int c = 0; c < 2; ++c) {
        put16(&e[18 * c], naomi2::backup_crc16(d, 16));
        std::memcpy(&e[18 * c + 2], d, 16);
    }
    return e;
}

TEST(SystemBlock, ARightBlockIsKeptAndAWrongSerialRebuilt) {
    auto img = game_test::game_image(naomi2::kSerialBfb);
    auto e = system_block_for(naomi2::kSerialBfb, 0x10, 0);
    const auto kept = e;
    EXPECT_FALSE(naomi2::game_settings_defaults(e.data(), img.data(), img.data() + img.size(), false, 2));
    EXPECT_TRUE(e == kept);

    // Another game's block: rebuilt from the image's defaults.
    img[0x1E0] = 1;
    img[0x1E1] = 1;
    img[0x1E3] = 3;
    img[0x1E4] = 0;
    img[0x1E6] = 4;
    img[0x1E7] = 2;
    img[0x1E8] = 5;
    img[0x1E9] = 6;
    img[0x429] = 4;
    auto other = system_block_for(naomi2::kSerialBdm, 0x10, 0);
    ASSERT_TRUE(naomi2::game_settings_defaults(other.data(), img.data(), img.data() + img.size(), false, 0));
    // The serial is the image's, not the old block's. The 5 and 6 set at 0x1E8 and 0x1E9 share one
    // byte, 0x65, with the 6 in the high half.
    const uint8_t want[16] = {0x11, 'B', 'F', 'B', 0, 9, 0x20, 2, 4, 1, 1, 2, 0x65, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&other[2], want, 16), 0);
    EXPECT_EQ(std::memcmp(&other[20], want, 16), 0);
    EXPECT_EQ(get16(&other[0]), naomi2::backup_crc16(want, 16));
    EXPECT_EQ(get16(&other[18]), get16(&other[0]));
    EXPECT_EQ(other[36], 0xEE);
    // Two calls in a row write once.
    EXPECT_FALSE(naomi2::game_settings_defaults(other.data(), img.data(), img.data() + img.size(), false, 0));
}

TEST(SystemBlock, HomeStyleAndCabinetPlayers) {
    auto img = game_test::game_image(naomi2::kSerialBhx);
    auto e = system_block_for(naomi2::kSerialBhx, 0x10, 5);
    // Byte 7 goes from 5 to 26 and byte 6 from 0x10 to 0x00. The 2 added to each index skips the
    // CRC of copy 1.
    ASSERT_TRUE(naomi2::game_settings_defaults(e.data(), img.data(), img.data() + img.size(), true, 1));
    EXPECT_EQ(e[2 + 7], 26);
    EXPECT_EQ(e[2 + 6], 0x00);
    // Arcade style after home style: free play becomes 0, not the old coin value.
    ASSERT_TRUE(naomi2::game_settings_defaults(e.data(), img.data(), img.data() + img.size(), false, 2));
    EXPECT_EQ(e[2 + 7], 0);
    EXPECT_EQ(e[2 + 6], 0x10);
    // An image shorter than 0x500 bytes is not used.
    auto short_img = game_test::game_image(naomi2::kSerialBhx, 0x4FF);
    // Home style would change the block, which now holds arcade values, so the false result comes
    // from the image being one byte short.
    EXPECT_FALSE(naomi2::game_settings_defaults(e.data(), short_img.data(), short_img.data() + short_img.size(),
                                                true, 2));
}

// The board holds the main EEPROM file with the bytes of each 16-bit word
// exchanged; the game, and so the system block, sees the file's own order.
TEST(SystemBlock, TheBoardsEepromIsReadInTheGamesOrder) {
    const auto block = system_block_for(naomi2::kSerialBfb, 0x10, 0);
    std::vector<uint8_t> file(128);
    for (size_t i = 0; i < 128; i += 2) {
        file[i] = block[i + 1];
        file[i + 1] = block[i];
    }
    naomi2::Board board(std::vector<uint8_t>(64, 9), {}, file);
    board.reset();
    board.media.rom = game_test::game_image(naomi2::kSerialBfb);
    EXPECT_EQ(std::memcmp(naomi2::system_block(board), block.data(), 128), 0);
    EXPECT_FALSE(naomi2::game_settings_defaults(board, false, 2));
    EXPECT_EQ(std::memcmp(board.maple.eeprom, block.data(), 128), 0);
    // Home style changes the copy the game reads, never the power-on image.
    std::vector<uint8_t> power_on(board.main_eeprom, board.main_eeprom + 128);
    EXPECT_TRUE(naomi2::game_settings_defaults(board, true, 2));
    EXPECT_EQ(board.maple.eeprom[2 + 7], 26);
    EXPECT_TRUE(std::equal(power_on.begin(), power_on.end(), board.main_eeprom));
}

TEST(BackupRepair, CardAndNetworkSwitchesAreTurnedOff) {
    Rig rig(Vf4Version::vf4evoct);
    auto b = backup_with(0x23A4);
    // Offset 0x1768 is byte 0x1550 of copy 1; copy 2 has it 0x23A4 bytes further on. Flags not set
    // here keep the fill pattern, such as the low byte of 0x1551 * 3, 0xF3, at 0x1769, and must be
    // cleared too.
    b[0x1768] = 1;
    b[0x177A] = 1;
    b[0x1768 + 0x23A4] = 1;
    // Copy 1's flags changed after the CRC: not valid, nothing done.
    std::memcpy(rig.board().sram, b.data(), b.size());
    EXPECT_FALSE(naomi2::vf4_fix_backup_data(rig.board()));
    // Only the CRC at 0x1F8 is renewed. The block is accepted although 0x208 still holds the old
    // one, and the repair then stores its new CRC in both.
    const uint16_t crc = naomi2::backup_crc16(&b[0x218], 0x23A4);
    put16(&b[0x1F8], crc);
    std::memcpy(rig.board().sram, b.data(), b.size());
    EXPECT_TRUE(naomi2::vf4_fix_backup_data(rig.board()));
    const uint8_t* s = rig.board().sram;
    for (uint32_t f : {0x1768u, 0x1769u, 0x177Au}) {
        EXPECT_EQ(s[f], 0);
        EXPECT_EQ(s[f + 0x23A4], 0);
    }
    EXPECT_EQ(get16(&s[0x1F8]), naomi2::backup_crc16(&s[0x218], 0x23A4));
    EXPECT_EQ(get16(&s[0x208]), get16(&s[0x1F8]));
    EXPECT_FALSE(naomi2::vf4_fix_backup_data(rig.board()));  // nothing left to clear
    // vf4cart has no row; a length that is not the version's neither.
    rig.load(Vf4Version::vf4cart);
    EXPECT_FALSE(naomi2::vf4_fix_backup_data(rig.board()));
    rig.load(Vf4Version::vf4tuned);
    auto t = backup_with(0x32D4);
    t[0x18CC] = 2;
    put16(&t[0x1F8], naomi2::backup_crc16(&t[0x218], 0x32D4));
    // Spoils one of the two length fields while 0x200 keeps 0x32D4. Putting this one back is
    // enough for the repair to run.
    put32(&t[0x1FC], 0x32D5);
    std::memcpy(rig.board().sram, t.data(), t.size());
    EXPECT_FALSE(naomi2::vf4_fix_backup_data(rig.board()));
    put32(rig.board().sram + 0x1FC, 0x32D4);
    EXPECT_TRUE(naomi2::vf4_fix_backup_data(rig.board()));
}

}  // namespace
