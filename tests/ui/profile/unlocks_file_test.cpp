/*
 * Checks how earned items, results and titles are written to the unlocks file and read back,
 * including damaged lines, numbers out of range and a write that fails. Most tests read into a
 * default store, so a line the reader refuses shows as a fighter still equal to the default.
 */
#include <sys/stat.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "tests/support/test_dir.h"
#include "ui/profile/unlocks.h"

namespace {

// Expected byte for byte at the top of each written file; it must change together with the
// writer's text.
const char kHeader[] =
    "# Items earned by playing: fighter = profile, fighter, rank points, wins, losses, the items earned\n"
    "# (64 hex digits, a bit an item by its number, item 255's first); titles = profile, fighter, versus games,\n"
    "# shown (1 the highest), the ninth, the 8 kinds' levels and their 24 point counts (Final Tuned's titles)\n";

unlocks::Store read_text(const TestDir& dir, const std::string& text) {
    const std::string path = dir.file("unlocks.ini");
    TestDir::write(path, text);
    unlocks::Store s;
    unlocks::read_unlocks_file(s, path);
    return s;
}

TEST(Unlocks, FreshStoreFileHasOnlyTheComments) {
    TestDir dir;
    const std::string path = dir.file("unlocks.ini");
    // Fighters still at their defaults get no line, so a fresh store leaves the comments alone in
    // the file.
    ASSERT_TRUE(unlocks::write_unlocks_file({}, path));
    EXPECT_EQ(TestDir::read(path), kHeader);
    // The listing puts a space after each name, so this also shows that no temporary file stayed
    // behind.
    EXPECT_EQ(dir.listing(), "unlocks.ini ");
}

TEST(Unlocks, ItemDigits) {
    struct Case {
        std::vector<int> items;
        // Item i is bit i % 4 of the digit i / 4 places from the right. Items 0 to 3 make the last
        // digit F, item 6 is bit 2 of the one before it (4), and 252 is bit 0 of the first digit
        // (1).
        std::string digits;
    } cases[] = {
        {{0}, std::string(63, '0') + "1"},
        {{255}, "8" + std::string(63, '0')},
        {{3, 2, 1, 0, 252, 6}, "1" + std::string(61, '0') + "4F"},
    };
    for (const Case& c : cases) {
        TestDir dir;
        unlocks::Store s;
        for (int i : c.items)
            unlocks::earn_item(s.fighters[1][2], static_cast<uint32_t>(i));
        const std::string path = dir.file("unlocks.ini");
        ASSERT_TRUE(unlocks::write_unlocks_file(s, path));
        EXPECT_EQ(TestDir::read(path), std::string(kHeader) + "fighter = 1 2 0 0 0 " + c.digits + "\n");
        unlocks::Store back;
        unlocks::read_unlocks_file(back, path);
        EXPECT_EQ(back, s);
    }
}

TEST(Unlocks, FileCases) {
    TestDir dir;
    for (const char* digit : {"F", "f"}) {
        // Digits fill from the left, so a lone F stands for items 252 to 255 and the digits not
        // given count as none earned. Both cases of the letter are read.
        const unlocks::Store s = read_text(dir, std::string("fighter = 0 3 5 6 7 ") + digit + "\n");
        const unlocks::Fighter& f = s.fighters[0][3];
        EXPECT_EQ(f.points, 5);
        EXPECT_EQ(f.wins, 6);
        EXPECT_EQ(f.losses, 7);
        for (uint32_t i = 0; i < 256; ++i)
            EXPECT_EQ(unlocks::has_item(f, i), i >= 252) << i;
    }
    // A full titles line has 37 numbers: 13 up to the levels, then these 24 counts. Cutting off
    // the last leaves 36, and the whole line is dropped, not half applied.
    const std::string counts24 = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24";
    {
        // 36 numbers: ignored.
        const unlocks::Store s = read_text(dir, "titles = 0 1 5 1 0 1 1 1 1 1 1 1 1" +
                                                    counts24.substr(0, counts24.rfind(' ')) + "\n");
        EXPECT_EQ(s.fighters[0][1].titles, unlocks::Titles{});
    }
    {
        // Spacing around the key and `=` is free, and the 99 after the last count is ignored.
        // Values are clamped to their fields: 300 games to 255, level 9 to 7, count -4 to 0 and
        // 70000 to 65535.
        const unlocks::Store s =
            read_text(dir, "  titles=  2 15 300 0 1 9 1 2 3 4 5 6 7 1 -4 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 "
                           "21 22 23 70000 99\n");
        const unlocks::Titles& t = s.fighters[2][15].titles;
        EXPECT_EQ(t.versus, 255);
        EXPECT_FALSE(t.shown);
        EXPECT_TRUE(t.ninth);
        EXPECT_EQ(t.levels[0], 7);
        EXPECT_EQ(t.counts[1], 0);
        EXPECT_EQ(t.counts[23], 65535);
    }
    {
        // Profile 4 and fighter 16 are one past the end, and `0 1 9 9` lacks its losses, so those
        // lines are dropped. Negative points and losses become 0 while the wins between them are
        // kept.
        const unlocks::Store s = read_text(dir, "fighter = 4 0 1 1 1\nfighter = 0 16 1 1 1\nfighter = 0 0 -3 2 -1 zz\n"
                                                "fighter = 0 1 9 9\nnoise\n");
        const unlocks::Fighter& f = s.fighters[0][0];
        EXPECT_EQ(f.points, 0);
        EXPECT_EQ(f.wins, 2);
        EXPECT_EQ(f.losses, 0);
        EXPECT_EQ(s.fighters[0][1], unlocks::Fighter{});
    }
}

TEST(Unlocks, RoundTripWithTitles) {
    TestDir dir;
    unlocks::Store s;
    s.fighters[3][14].points = 480;
    s.fighters[3][14].wins = 1000000;
    s.fighters[3][14].titles.versus = 4;
    s.fighters[3][14].titles.levels[7] = 7;
    s.fighters[3][14].titles.counts[0] = 65535;
    s.fighters[0][0].titles.shown = false;  // not the default: written
    unlocks::earn_item(s.fighters[3][14], 128);
    const std::string path = dir.file("unlocks.ini");
    ASSERT_TRUE(unlocks::write_unlocks_file(s, path));
    const std::string text = TestDir::read(path);
    // Fighter 0 differs from the default in `shown` alone, and that must be enough to get its
    // titles line written; otherwise the false would read back as true.
    EXPECT_NE(text.find("titles = 0 0 0 0 0 0 0 0 0 0 0 0 0"), std::string::npos);
    unlocks::Store back;
    unlocks::read_unlocks_file(back, path);
    EXPECT_EQ(back, s);
}

TEST(Unlocks, OverflowingPointsSaturate) {
    TestDir dir;
    // 4294967296 is 2^32, which would wrap to 0 wins in 32 bits; it has to stop at INT32_MAX
    // instead.
    const unlocks::Store s = read_text(dir, "fighter = 0 0 99999999999 4294967296 -99999999999\n");
    EXPECT_EQ(s.fighters[0][0].points, INT32_MAX);
    EXPECT_EQ(s.fighters[0][0].wins, INT32_MAX);
    EXPECT_EQ(s.fighters[0][0].losses, 0);
    EXPECT_EQ(unlocks::rank_from_points(s.fighters[0][0].points), 30);
}

TEST(Unlocks, OverLongLineIsCutNotSplit) {
    TestDir dir;
    // The 511 kept bytes end in a malformed fighter line; what follows must
    // not be read as a line of its own.
    const std::string line = "# " + std::string(509, 'x') + "fighter = 0 0 50 1 1\n";
    const unlocks::Store s = read_text(dir, line + "fighter = 1 1 3 0 0\n");
    EXPECT_EQ(s.fighters[0][0], unlocks::Fighter{});
    EXPECT_EQ(s.fighters[1][1].points, 3);
}

TEST(Unlocks, FifoIsNotRead) {
    TestDir dir;
    const std::string path = dir.file("unlocks.ini");
    // With no writer on the FIFO, a plain open for reading would block for good.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << errno;
    unlocks::Store s;
    unlocks::read_unlocks_file(s, path);
    EXPECT_EQ(s, unlocks::Store{});
}

// Stands in for a sync that fails after the new text was written but before it replaces the old
// file.
int no_sync(int) {
    errno = EIO;
    return -1;
}

TEST(Unlocks, FailedWriteSaysFalse) {
    TestDir dir;
    const std::string path = dir.file("unlocks.ini");
    TestDir::write(path, "old");
    SaveFileOps ops;
    ops.sync = no_sync;
    unlocks::Store s;
    s.fighters[0][0].wins = 1;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(unlocks::write_unlocks_file(s, path, ops));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't save " + path), std::string::npos);
    // The old text must survive, since the new one never surely reached the disk.
    EXPECT_EQ(TestDir::read(path), "old");
    EXPECT_EQ(dir.listing(), "unlocks.ini ");
}

}  // namespace
