/*
 * Checks the looks file from both sides: the exact text written for a store, and the store that
 * results from good, damaged or missing text. Most tests go through a temporary directory,
 * starting from a reset store, so whatever the file doesn't set keeps a known value. Written
 * stores are read back and compared field by field with `same`. The last tests swap single file
 * operations for failing ones to see that the old file survives.
 */
#include "ui/profile/looks_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/support/test_dir.h"

namespace {

using looks::Store;

// Compared byte for byte with the start of each written file, so a change to the writer's comment
// lines has to be made here too.
const char kHeader[] =
    "# Game > Customize's looks: each profile, its look worn by each fighter (active), and its looks\n"
    "# (slot = fighter, slot, 4 items, 4 colors, hair, eyes, name; vf1 = fighter, slot: its VF1 model on;\n"
    "# moves = fighter, slot, change moves: 1 A's option 2, 2 B's; rgb = fighter, slot, each color's own: RRGGBB; "
    "hairrgb, eyergb = the hair's and eyes' own;\n"
    "# costumeb = fighter, slot, costume B's own: 4 items, 4 colors, hair, eyes, 4 colors' own, hair's own, eyes' "
    "own\n"
    "# or -)\n";

Store reset() {
    Store s;
    looks::looks_store_reset(s);
    return s;
}

// Compares looks through look_equal and not as raw memory, because their pad bytes may differ
// between equal looks. A field added to Store, Profile or Slot must be added here, or the round
// trips won't notice its loss.
bool same(const Store& a, const Store& b) {
    if (a.player1 != b.player1 || a.player2 != b.player2)
        return false;
    for (int p = 0; p < looks::kProfiles; ++p) {
        const auto &x = a.profiles[p], &y = b.profiles[p];
        if (x.name != y.name || x.team != y.team || x.comment != y.comment || x.emblem != y.emblem ||
            x.title != y.title || x.active != y.active)
            return false;
        for (int f = 0; f < looks::kFighters; ++f)
            for (int s = 0; s < looks::kSlots; ++s)
                if (x.slots[f][s].name != y.slots[f][s].name || !looks::look_equal(x.slots[f][s].look, y.slots[f][s].look))
                    return false;
    }
    return true;
}

// The store read from a file of `body` after one profile line.
Store read_body(const TestDir& dir, const std::string& body, bool* due = nullptr) {
    // The body is written just as given, so a test that sets profile fields has to put a `profile
    // =` line in it first. Each call overwrites looks.ini and reads into a fresh store, so nothing
    // carries over from an earlier body.
    const std::string path = dir.file("looks.ini");
    TestDir::write(path, body);
    Store s = reset();
    const bool d = looks::read_looks_file(s, path, {});
    if (due)
        *due = d;
    return s;
}

std::string profile_block(const std::string& name) {
    // Empty texts still leave the space after `=`, and `active` has one number for each of the 16
    // fighters. The block opens with the blank line that parts it from what comes before.
    return "\nprofile = " + name + "\nteam = \ncomment = \nemblem = 0\ntitle = 0\nactive = 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
}

TEST(LooksFile, ResetStoreWritesHeaderAndFourBlocksAndReadsBack) {
    TestDir dir;
    const std::string path = dir.file("looks.ini");
    ASSERT_TRUE(looks::write_looks_file(reset(), path));
    std::string want = std::string(kHeader) + "player1 = 0\nplayer2 = 1\n";
    for (int p = 1; p <= 4; ++p)
        want += profile_block("PLAYER " + std::to_string(p));
    EXPECT_EQ(TestDir::read(path), want);
    // A leftover `.new` would mean the temporary file was not renamed into place.
    EXPECT_EQ(dir.listing().find(".new"), std::string::npos);
    Store back = reset();
    // Spoils one name first, so the comparison below holds only if reading really put the file's
    // name back.
    back.profiles[0].name = "other";
    EXPECT_FALSE(looks::read_looks_file(back, path, {}));
    EXPECT_TRUE(same(back, reset()));
}

// Each line kind alone: the lines written for a slot of profile 0.
TEST(LooksFile, EachLineKindAlone) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing; each one sets its
        // fields on an empty slot.
        void (*fill)(looks::Slot&);
        std::string lines;
    } cases[] = {
        {"name only", [](looks::Slot& s) { s.name = "Mine"; }, "slot = 3 2 0 0 0 0 0 0 0 0 0 0 Mine\n"},
        {"numbers",
         [](looks::Slot& s) {
             // In `200 0 0 0 0 0 0 19 2 3` come four items, four colours, hair and eyes. 19, 2 and
             // 3 are the highest colour, hair and eyes the reader lets through, so they must come
             // back unclamped. The unnamed slot's line ends in a space.
             s.look.items[0] = 200, s.look.colours[3] = 19, s.look.hair = 2, s.look.eyes = 3;
         },
         "slot = 3 2 200 0 0 0 0 0 0 19 2 3 \n"},
        {"vf1", [](looks::Slot& s) { s.look.vf1_model = 1; }, "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \nvf1 = 3 2\n"},
        {"moves", [](looks::Slot& s) { s.look.moves = 2; }, "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \nmoves = 3 2 2\n"},
        {"rgb with black",
         [](looks::Slot& s) { s.look.own_rgb[1] = naomi2::kLookColourSet; },
         "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \nrgb = 3 2 - 000000 - -\n"},
        {"hairrgb", [](looks::Slot& s) { s.look.hair_rgb = 0x01ABCDEF; },
         "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \nhairrgb = 3 2 ABCDEF\n"},
        {"eyergb", [](looks::Slot& s) { s.look.eye_rgb = 0x01000001; },
         "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \neyergb = 3 2 000001\n"},
        {"costume B flag alone", [](looks::Slot& s) { s.look.b_own = 1; },
         "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \ncostumeb = 3 2 0 0 0 0 0 0 0 0 0 0 - - - - - -\n"},
        {"costume B",
         [](looks::Slot& s) {
             // Costume B's numbers run in the same order as a slot line's, so items[2] is the
             // third and eyes the tenth. Six own colours follow: FF0000 for the first, `-` for
             // those not set, and 000000 for the eyes, whose 0x01 top byte marks black as chosen.
             s.look.b_own = 1, s.look.b.items[2] = 5, s.look.b.eyes = 1, s.look.b.own_rgb[0] = 0x01FF0000,
             s.look.b.eye_rgb = 0x01000000;
         },
         "slot = 3 2 0 0 0 0 0 0 0 0 0 0 \ncostumeb = 3 2 0 0 5 0 0 0 0 0 0 1 FF0000 - - - - 000000\n"},
    };
    for (const Case& c : cases) {
        TestDir dir;
        Store s = reset();
        // Fighter 3, slot 2 of the first profile, hence the `3 2` that begins each expected line,
        // and hence the place of these lines between the blocks of PLAYER 1 and PLAYER 2.
        c.fill(s.profiles[0].slots[3][2]);
        const std::string path = dir.file("looks.ini");
        ASSERT_TRUE(looks::write_looks_file(s, path));
        std::string want = std::string(kHeader) + "player1 = 0\nplayer2 = 1\n" + profile_block("PLAYER 1") + c.lines;
        for (int p = 2; p <= 4; ++p)
            want += profile_block("PLAYER " + std::to_string(p));
        EXPECT_EQ(TestDir::read(path), want) << c.what;
        Store back = reset();
        looks::read_looks_file(back, path, {});
        EXPECT_TRUE(same(back, s)) << c.what;
    }
}

TEST(LooksFile, ReadingEdgeCases) {
    TestDir dir;
    const std::string head = "profile = P\n";
    // The slot most of the blocks below look at: fighter 0, slot 1 of the first profile, written
    // `0 1` in the text.
    auto slot = [](const Store& s) -> const looks::Slot& { return s.profiles[0].slots[0][1]; };
    {
        Store s = read_body(dir, head + "rgb = 0 1 FF0000\n");
        EXPECT_EQ(slot(s).look.own_rgb[0], 0x01FF0000u);
        EXPECT_EQ(slot(s).look.own_rgb[1], 0u);
        // A second, shorter rgb line changes just the colours it names. `-` holds a place without
        // setting it, so 00FF00 lands in colour 1 and 0000FF in colour 3.
        s = read_body(dir, head + "rgb = 0 1 - 00FF00 - 0000FF\nrgb = 0 1 123456\n");
        EXPECT_EQ(slot(s).look.own_rgb[0], 0x01123456u);  // only the first changed again
        EXPECT_EQ(slot(s).look.own_rgb[1], 0x0100FF00u);
        EXPECT_EQ(slot(s).look.own_rgb[3], 0x010000FFu);
        // A value without exactly six digits is passed over but still takes up its place, so
        // 000000 reaches colour 2 and is kept as a chosen black.
        s = read_body(dir, head + "rgb = 0 1 12345 1234567 000000\n");
        EXPECT_EQ(slot(s).look.own_rgb[0], 0u);  // five digits: not set
        EXPECT_EQ(slot(s).look.own_rgb[1], 0u);  // seven: not set
        EXPECT_EQ(slot(s).look.own_rgb[2], naomi2::kLookColourSet);
    }
    {
        // Unlike rgb, a costumeb line replaces the whole costume: the second line has no colours,
        // so the AAAAAA of the first is gone. Costume A's own colours are left alone.
        Store s = read_body(dir, head + "rgb = 0 1 111111 222222 333333 444444\n"
                                        "costumeb = 0 1 1 2 3 4 5 6 7 8 1 2 AAAAAA\ncostumeb = 0 1 1 2 3 4 5 6 7 8 1 2\n");
        const auto& b = slot(s).look.b;
        EXPECT_EQ(slot(s).look.b_own, 1);
        EXPECT_EQ(b.items[3], 4);
        EXPECT_EQ(b.colours[3], 8);
        EXPECT_EQ(b.own_rgb[0], 0u);  // cleared: the text ended
        EXPECT_EQ(slot(s).look.own_rgb[3], 0x01444444u);
    }
    {
        // Too large a colour, hair or eyes is brought down to the highest allowed (25 to 19, 7 to
        // 2, 9 to 3), but a fighter of 16 or a slot of -1 drops the line, as does a line with too
        // few numbers. Clamping those indexes would overwrite some other look.
        Store s = read_body(dir, head + "slot = 0 1 1 2 3 4 25 0 0 0 7 9   named  \n"
                                        "slot = 16 0 1 1 1 1 1 1 1 1 1 1 x\nslot = 0 -1 1 1 1 1 1 1 1 1 1 1 x\n"
                                        "slot = 0 2 1 2 3\n");
        EXPECT_EQ(slot(s).look.colours[0], 19);
        EXPECT_EQ(slot(s).look.hair, 2);
        EXPECT_EQ(slot(s).look.eyes, 3);
        EXPECT_EQ(slot(s).name, "named");
        EXPECT_TRUE(looks::slot_empty(s.profiles[0].slots[0][2]));
        // Goes through every slot of the profile by address, so a bad index that landed in another
        // slot of it would show up as well.
        for (const auto& f : s.profiles[0].slots)
            for (const auto& x : f)
                EXPECT_TRUE(&x == &slot(s) || looks::slot_empty(x));
    }
    {
        // Exercises lines before, inside and after the profiles. player1 and player2 belong to the
        // store and count anywhere, even after a fifth profile line; team and emblem go to the
        // profile last opened.
        Store s = read_body(dir, "team = early\nemblem = 5\nplayer1 = 7\nplayer2 = -4\n" + head +
                                     "title = -2\nemblem = 500\nteam =  A Team \n"
                                     "slot = 0 0 0 0 0 0 0 0 0 0 0 0 abcdefghijklmnopqrst\n"
                                     "active = 1 9 -1 x 4\nprofile = 2\nprofile = 3\nprofile = 4\nprofile = 5\n"
                                     "team = late\nplayer2 = 2\n");
        EXPECT_EQ(s.player1, 3);
        EXPECT_EQ(s.player2, 2);
        EXPECT_EQ(s.profiles[0].title, 0);
        // 500 is held to the highest emblem, 174, just as the -2 of the title is raised to 0.
        EXPECT_EQ(s.profiles[0].emblem, 174);
        EXPECT_EQ(s.profiles[0].team, "A Team");
        EXPECT_EQ(s.profiles[0].slots[0][0].name, "abcdefghijkl");
        EXPECT_EQ(s.profiles[0].active[0], 1);
        // 9 comes down to 5, the last slot; unlike the index of a slot line, an active number out
        // of range is clamped and not dropped.
        EXPECT_EQ(s.profiles[0].active[1], 5);
        EXPECT_EQ(s.profiles[0].active[2], 0);
        EXPECT_EQ(s.profiles[0].active[3], 0);  // reading stopped at "x"
        EXPECT_EQ(s.profiles[3].name, "4");
        // P, 2, 3 and 4 fill the four profiles. The fifth line opens none, so `team = late` must
        // not fall to the fourth.
        EXPECT_EQ(s.profiles[3].team, "");  // after the fifth profile line
        EXPECT_EQ(s.profiles[1].emblem, 0);
    }
    {
        // A vf1 line needs no value, its presence turns the model on. moves is held to 3, which is
        // both options (1 + 2), and lower-case hex digits are read too. Slot 6 is one past the
        // last.
        Store s = read_body(dir, head + "vf1 = 0 1\nmoves = 0 1 7\nhairrgb = 0 1 00ff00\neyergb = 0 1 -\nvf1 = 0 6\n");
        EXPECT_EQ(slot(s).look.vf1_model, 1);
        EXPECT_EQ(slot(s).look.moves, 3);
        EXPECT_EQ(slot(s).look.hair_rgb, 0x0100FF00u);
        EXPECT_EQ(slot(s).look.eye_rgb, 0u);
    }
}

// A hand-edited line longer than the reader's 511 bytes ends in text that
// must not be taken for a key of its own.
TEST(LooksFile, OverLongLineIsCutNotSplit) {
    TestDir dir;
    // `comment = ` is 10 bytes and the x's 501, filling the 511 exactly, so the next piece of the
    // line would begin with `player1 = 3`.
    std::string comment = "comment = " + std::string(501, 'x') + "player1 = 3\n";
    Store s = read_body(dir, "profile = P\n" + comment + "team = T\n");
    EXPECT_EQ(s.player1, 0);
    // The line after the long one is read as usual: just the rest of the cut line is skipped.
    EXPECT_EQ(s.profiles[0].team, "T");
    EXPECT_EQ(s.profiles[0].comment, std::string(24, 'x'));
}

// A name whose cut or cleaning leaves a space at an end reads back the
// same after a write.
TEST(LooksFile, NamesReadBackAsWritten) {
    TestDir dir;
    // Trimming has to come after cleaning and cutting. Removing the \x01 leaves ` P`, and cutting
    // `abcdefghijk lm` at 12 bytes leaves a space at the end; if kept, the next read would trim it
    // and the stores would differ.
    Store s = read_body(dir, "profile = \x01 P\nteam = abcdefghijklmno pq\nslot = 0 0 0 0 0 0 0 0 0 0 0 0 abcdefghijk lm\n");
    EXPECT_EQ(s.profiles[0].name, "P");
    EXPECT_EQ(s.profiles[0].team, "abcdefghijklmno");
    EXPECT_EQ(s.profiles[0].slots[0][0].name, "abcdefghijk");
    const std::string path = dir.file("again.ini");
    ASSERT_TRUE(looks::write_looks_file(s, path));
    Store back = reset();
    looks::read_looks_file(back, path, {});
    EXPECT_TRUE(same(back, s));
}

TEST(LooksFile, OverflowingNumbersSaturate) {
    TestDir dir;
    // 4294967297 is 2^32 + 1 and would wrap to a valid player 1 in 32 bits; the 3 expected below
    // shows that it saturates first and is clamped afterwards.
    Store s = read_body(dir, "profile = P\nemblem = 99999999999\ntitle = -99999999999\nplayer1 = 4294967297\n");
    EXPECT_EQ(s.profiles[0].emblem, 174);
    EXPECT_EQ(s.profiles[0].title, 0);
    EXPECT_EQ(s.player1, 3);
}

TEST(LooksFile, LegacyLooksWithAndWithoutKeys) {
    TestDir dir;
    const std::string path = dir.file("looks.ini");  // never written
    looks::LegacyLooks legacy{};
    Store s = reset();
    // With no file and legacy looks that are all zero there is nothing to take over, so the result
    // is false and the store stays as it was reset.
    EXPECT_FALSE(looks::read_looks_file(s, path, legacy));
    EXPECT_TRUE(same(s, reset()));
    // Indexed by fighter, each entry in the order of a slot line: four items, four colours, hair,
    // eyes. It ends up in slot 0 of the first profile, and the read returns true because something
    // was taken over.
    legacy[2] = {1, 2, 3, 4, 5, 6, 7, 8, 2, 3};
    EXPECT_TRUE(looks::read_looks_file(s, path, legacy));
    const naomi2::Vf4Look& l = s.profiles[0].slots[2][0].look;
    EXPECT_EQ(l.items[3], 4);
    EXPECT_EQ(l.colours[0], 5);
    EXPECT_EQ(l.hair, 2);
    EXPECT_EQ(l.eyes, 3);
    EXPECT_TRUE(looks::slot_empty(s.profiles[1].slots[2][0]));
    // With a file, the legacy looks are not taken.
    TestDir::write(path, "profile = P\n");
    Store f = reset();
    EXPECT_FALSE(looks::read_looks_file(f, path, legacy));
    EXPECT_TRUE(looks::slot_empty(f.profiles[0].slots[2][0]));
}

// A FIFO named looks.ini is no file to read: the start goes on.
TEST(LooksFile, FifoIsNotRead) {
    TestDir dir;
    const std::string path = dir.file("looks.ini");
    // Opening a FIFO for reading blocks until a writer comes, and here none does, so a reader that
    // opened it without checking would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << errno;
    looks::LegacyLooks legacy{};
    legacy[0][0] = 1;
    Store s = reset();
    // Counts as a missing file, so the legacy looks are taken.
    EXPECT_TRUE(looks::read_looks_file(s, path, legacy));
    EXPECT_EQ(s.profiles[0].slots[0][0].look.items[0], 1);
}

std::FILE* no_open(const char*, const char*) {
    errno = EACCES;
    return nullptr;
}
// Fails at the last step, when the temporary file has already been written, so this case also
// checks that it is removed.
int no_rename(const char*, const char*) {
    errno = EXDEV;
    return -1;
}

TEST(LooksFile, FailedWritesSayFalseAndKeepTheOldFile) {
    TestDir dir;
    const std::string path = dir.file("looks.ini");
    TestDir::write(path, "old");
    SaveFileOps open_fails;
    open_fails.open = no_open;
    SaveFileOps rename_fails;
    rename_fails.rename = no_rename;
    // Each set of operations has one failing step and keeps the defaults for the others, so the
    // two failures are tested apart.
    for (const SaveFileOps& ops : {open_fails, rename_fails}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(looks::write_looks_file(reset(), path, ops));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't save " + path), std::string::npos);
        EXPECT_EQ(TestDir::read(path), "old");
        EXPECT_EQ(dir.listing().find(".new"), std::string::npos);
    }
}

}  // namespace
