// BIOS and EEPROM images from naomi2.zip, and the BIOS choice of VF4_JAPAN_BIOS.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/romset/romset.h"
#include "tests/board/romset/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using zipw::ZipMember;

std::vector<uint8_t> filled(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// Each image is filled with a byte of its own (0x08, 0x05 and 0x07 for the BIOS members), so a
// test can tell from one byte which member was loaded. The order counts too:
// MissingJapanBiosKeepsTheDefaultAndSaysSo removes the entry at index 3 and cuts the last one.
std::vector<ZipMember> good_members() {
    return {
        {.name = "epr-23608c.ic27", .data = filled(0x200000, 0x08)},
        {.name = "x76f100_eeprom.bin", .data = filled(132, 0x76)},
        {.name = "main_eeprom.bin", .data = filled(128, 0x12)},
        {.name = "epr-23605c.ic27", .data = filled(0x200000, 0x05)},
        {.name = "epr-23607b.ic27", .data = filled(0x200000, 0x07)},
    };
}

// Holds VF4_JAPAN_BIOS set or unset for one scope. The destructor unsets the variable and does not
// bring back an earlier value, so two guards must not overlap: the end of the inner one would
// clear the setting of the outer one.
class JapanBios {
public:
    // With false the variable is removed as well, so a value inherited from the shell that runs
    // the tests can't change the result.
    explicit JapanBios(bool set) {
        if (set)
            setenv("VF4_JAPAN_BIOS", "", 1);  // any value counts, even an empty one
        else
            unsetenv("VF4_JAPAN_BIOS");
    }
    ~JapanBios() { unsetenv("VF4_JAPAN_BIOS"); }
};

TEST(Bios, LoadsTheThreeImagesBesideTheGameZip) {
    TempDir d;
    d.put("roms/naomi2.zip", zipw::make_zip(good_members()));
    BiosImages im;
    // vf4cart.zip is not created here. The loader takes just the directory from the game path and
    // looks for naomi2.zip in it.
    ASSERT_TRUE(naomi2::load_bios_and_eeproms(im, d.file("roms/vf4cart.zip")));
    EXPECT_EQ(im.bios, filled(0x200000, 0x08));
    EXPECT_EQ(im.serial_eeprom, filled(132, 0x76));
    EXPECT_EQ(im.main_eeprom, filled(128, 0x12));
    EXPECT_EQ(im.error, "");
    EXPECT_EQ(im.bios_zip, d.file("roms/naomi2.zip"));
}

TEST(Bios, GameZipWithoutDirectoryUsesTheCurrentOne) {
    TempDir d;
    d.put("naomi2.zip", zipw::make_zip(good_members()));
    ChangeDir cd(d.path());
    BiosImages im;
    EXPECT_TRUE(naomi2::load_bios_and_eeproms(im, "vf4.zip"));
    // The path stays a bare file name, with no "./" put in front of it.
    EXPECT_EQ(im.bios_zip, "naomi2.zip");
}

TEST(Bios, FirstProblemIsReported) {
    // Each case spoils one member and leaves the other four good. The two EEPROM sizes, 128 and
    // 132, are swapped on purpose in two rows, so a loader that mixes them up fails. 0x1FFFFF is
    // one byte short of the BIOS size.
    struct Case {
        const char* member;  // replaced, or removed when size is SIZE_MAX
        size_t size;
        std::string message;  // "@" stands for the zip path
    } cases[] = {
        {"epr-23608c.ic27", SIZE_MAX, "epr-23608c.ic27 not found in @"},
        {"epr-23608c.ic27", 0x1FFFFF, "BIOS has the wrong size: epr-23608c.ic27 is 2097151 bytes, expected 2097152"},
        {"x76f100_eeprom.bin", 128, "x76f100_eeprom.bin has the wrong size: 128 bytes, expected 132"},
        {"x76f100_eeprom.bin", SIZE_MAX, "x76f100_eeprom.bin not found in @"},
        {"main_eeprom.bin", 132, "main_eeprom.bin has the wrong size: 132 bytes, expected 128"},
        {"main_eeprom.bin", 0, "main_eeprom.bin has the wrong size: 0 bytes, expected 128"},
    };
    int n = 0;
    for (const Case& c : cases) {
        TempDir d;
        std::vector<ZipMember> members;
        for (ZipMember m : good_members()) {
            if (m.name == c.member) {
                // A size of 0 can't mean removal, because an empty member is a case of its own: it
                // is found and then reported as 0 bytes.
                if (c.size == SIZE_MAX) continue;
                // Cuts the image or pads it with zeros: main_eeprom.bin grows from 128 to 132
                // bytes.
                m.data.resize(c.size);
            }
            members.push_back(m);
        }
        std::string dir = "g" + std::to_string(n++) + "/";
        std::string zip = d.put(dir + "naomi2.zip", zipw::make_zip(members));
        BiosImages im;
        EXPECT_FALSE(naomi2::load_bios_and_eeproms(im, d.file(dir + "vf4.zip")));
        std::string want = c.message;
        // Just the "not found" messages hold an "@"; the size messages are compared as they stand.
        if (auto at = want.find('@'); at != std::string::npos) want.replace(at, 1, zip);
        EXPECT_EQ(im.error, want) << c.member << " " << c.size;
    }
}

TEST(Bios, MissingBiosZip) {
    TempDir d;
    BiosImages im;
    EXPECT_FALSE(naomi2::load_bios_and_eeproms(im, d.file("vf4.zip")));
    // The message names the BIOS zip and not the game zip, although neither exists.
    EXPECT_EQ(im.error, "can't open " + d.file("naomi2.zip"));
}

// One row of the choice: the variable, the flag byte put at offset 0x428 of the game image, and
// what the call has to return and leave behind.
struct Choice {
    bool japan;
    uint8_t flags;
    bool replaced;
    uint8_t bios_byte;   // first byte of images.bios afterwards
    uint8_t flags_after;
};

TEST(Bios, ChooseBiosMemberFromTheGameFlags) {
    // Without the variable the default BIOS stays and bit 2 is set: 0x01 becomes 0x05. With it,
    // bit 0 picks the 0x05 image and bit 1 the 0x07 image; 0x03 has both, and bit 0 wins. If bit 2
    // is already set, as in 0x07, or no bit is set, nothing changes.
    const Choice cases[] = {
        {.japan = false, .flags = 0x01, .replaced = false, .bios_byte = 0x08, .flags_after = 0x05},
        {.japan = false, .flags = 0x00, .replaced = false, .bios_byte = 0x08, .flags_after = 0x04},
        {.japan = false, .flags = 0x04, .replaced = false, .bios_byte = 0x08, .flags_after = 0x04},
        {.japan = true, .flags = 0x03, .replaced = true, .bios_byte = 0x05, .flags_after = 0x03},
        {.japan = true, .flags = 0x01, .replaced = true, .bios_byte = 0x05, .flags_after = 0x01},
        {.japan = true, .flags = 0x02, .replaced = true, .bios_byte = 0x07, .flags_after = 0x02},
        {.japan = true, .flags = 0x00, .replaced = false, .bios_byte = 0x08, .flags_after = 0x00},
        {.japan = true, .flags = 0x04, .replaced = false, .bios_byte = 0x08, .flags_after = 0x04},
        {.japan = true, .flags = 0x07, .replaced = false, .bios_byte = 0x08, .flags_after = 0x07},
    };
    TempDir d;
    d.put("naomi2.zip", zipw::make_zip(good_members()));
    for (const Choice& c : cases) {
        JapanBios env(c.japan);
        // Loaded again for each row, because a successful choice overwrites im.bios.
        BiosImages im;
        ASSERT_TRUE(naomi2::load_bios_and_eeproms(im, d.file("vf4.zip")));
        std::vector<uint8_t> game(0x500, 0);
        game[0x428] = c.flags;
        EXPECT_EQ(naomi2::choose_bios_member(im, game), c.replaced) << int(c.flags);
        EXPECT_EQ(im.bios.size(), 0x200000u);
        EXPECT_EQ(im.bios[0], c.bios_byte) << int(c.flags);
        EXPECT_EQ(game[0x428], c.flags_after) << int(c.flags);
    }
}

TEST(Bios, SecondCallAfterMarkingReturnsAtOnce) {
    TempDir d;
    d.put("naomi2.zip", zipw::make_zip(good_members()));
    BiosImages im;
    ASSERT_TRUE(naomi2::load_bios_and_eeproms(im, d.file("vf4.zip")));
    std::vector<uint8_t> game(0x500, 0);
    game[0x428] = 0x01;
    {
        // The inner block ends this guard before the next one is made; otherwise its destructor
        // would unset the variable too late.
        JapanBios env(false);
        EXPECT_FALSE(naomi2::choose_bios_member(im, game));
    }
    EXPECT_EQ(game[0x428], 0x05);
    JapanBios env(true);
    // The flag byte is now 0x05. Bit 0 together with the variable would pick the 0x05 image, but
    // bit 2 from the first call stops that.
    EXPECT_FALSE(naomi2::choose_bios_member(im, game));
    EXPECT_EQ(im.bios[0], 0x08);
}

TEST(Bios, ShortGameImageKeepsEverything) {
    JapanBios env(false);
    BiosImages im;
    // One byte below the 0x500 that the other tests use. Offset 0x428 still lies inside, so the
    // unchanged zeros show that the length itself is checked; a full image would get 0x04 here.
    std::vector<uint8_t> game(0x4FF, 0);
    EXPECT_FALSE(naomi2::choose_bios_member(im, game));
    EXPECT_EQ(game, std::vector<uint8_t>(0x4FF, 0));
}

TEST(Bios, MissingJapanBiosKeepsTheDefaultAndSaysSo) {
    TempDir d;
    std::vector<ZipMember> members = good_members();
    members.erase(members.begin() + 3);  // epr-23605c.ic27
    members.back().data.resize(100);     // epr-23607b.ic27 of the wrong size
    d.put("naomi2.zip", zipw::make_zip(members));
    BiosImages im;
    // The load succeeds although one alternative BIOS is gone and the other is too short. They
    // matter first when choose_bios_member wants one.
    ASSERT_TRUE(naomi2::load_bios_and_eeproms(im, d.file("vf4.zip")));
    JapanBios env(true);
    for (uint8_t flags : {uint8_t(0x01), uint8_t(0x02)}) {
        std::vector<uint8_t> game(0x500, 0);
        game[0x428] = flags;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(naomi2::choose_bios_member(im, game));
        // gtest allows one stderr capture at a time, so this one must end before the next turn of
        // the loop starts another.
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(im.bios[0], 0x08);
        EXPECT_EQ(game[0x428], flags | 0x04);  // marked for the default BIOS
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(flags == 1 ? "epr-23605c.ic27" : "epr-23607b.ic27"), std::string::npos)
            << err;
    }
}

}  // namespace
