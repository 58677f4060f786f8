// swatches.txt: the writer's exact lines, a round trip, the reader's rules
// for damaged and foreign files, the memory a file may claim, and the Book
// read_swatch_file publishes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ui/cards/swatches.h"

namespace {

using swatches::Set;

// Builds one set line: the head, then 4 * count + 7 entries, which are count colours for each of
// four slots followed by three hair and four eye colours. 16 choices give 71 entries and 20 give
// 87. The default entry is 7 characters with its leading space, and the tests that cut or replace
// an entry rely on that width.
std::string set_line(const char* head, int count, const char* entry = " 00AB12") {
    std::string s = head;
    for (int i = 0; i < 4 * count + 7; ++i) s += entry;
    return s + "\n";
}

// Starts from an empty map for each text, so whatever comes back was read from that text alone.
std::map<int, Set> parse(const std::string& text, int choices = 16, const swatches::FileLimits& limits = {}) {
    std::map<int, Set> sets;
    swatches::parse_swatch_text(text, choices, sets, limits);
    return sets;
}

// Gives the writer and reader something of every kind: colours present and missing, hair and eyes,
// masks starting with 0 and with 1, a list of two, and under records on both sides of 256.
// WriterLinesExactly spells out its values and other tests count its masks, so a change here must
// be carried there.
Set sample() {
    Set s;
    // Every colour differs and -1 stands for none. The largest is 63 * 0x010203 = 0x3F7EBD, whose
    // low byte is 189, so no channel carries into the next and a misplaced entry is easy to
    // recognise.
    for (int slot = 0; slot < 4; ++slot)
        for (int c = 0; c < 16; ++c) s.slots[slot][c] = c == 3 ? -1 : (slot * 16 + c) * 0x010203;
    s.hair[1] = 0xFFEEDD;
    s.eyes[3] = 0x000001;
    s.masks[0].push_back({0x1122334455667788ull, 3, 2, {1, 1, 0, 0, 0, 1}});
    s.masks[5].push_back({0xFF, 2, 2, {0, 0, 0, 0}});
    s.masks[5].push_back({0xFE, 1, 1, {1}});
    // An under record's key is 256 * place + item, so 256 + 7 is item 7 of place 1 and the plain 3
    // below is item 3 of place 0.
    s.unders[256 + 7].lists[1].push_back({0xABC, 2, 1, {0, 1}});
    s.unders[3].lists[0].push_back({0xDEF, 1, 2, {1, 0}});
    return s;
}

// Compares everything the tests put in a Set, provisional flag included.
bool same(const Set& a, const Set& b) {
    auto masks_equal = [](const std::vector<naomi2::TexMask>& x, const std::vector<naomi2::TexMask>& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& m, const auto& n) {
            return m.hash == n.hash && m.width == n.width && m.height == n.height && m.mask == n.mask;
        });
    };
    // The whole arrays are compared, so columns past the 16 that sample() fills must also come
    // back with their initial value.
    if (std::memcmp(a.slots, b.slots, sizeof a.slots) || std::memcmp(a.hair, b.hair, sizeof a.hair) ||
        std::memcmp(a.eyes, b.eyes, sizeof a.eyes) || a.provisional != b.provisional)
        return false;
    for (int i = 0; i < 6; ++i)
        if (!masks_equal(a.masks[i], b.masks[i])) return false;
    if (a.unders.size() != b.unders.size()) return false;
    // With equal sizes, finding each code of a in b is enough to prove that both hold the same
    // codes.
    for (const auto& [code, u] : a.unders) {
        auto it = b.unders.find(code);
        if (it == b.unders.end() || !masks_equal(u.lists[0], it->second.lists[0]) ||
            !masks_equal(u.lists[1], it->second.lists[1]))
            return false;
    }
    return true;
}

TEST(SwatchFile, WriterLinesExactly) {
    std::map<int, Set> sets;
    // The key is 2 * fighter + costume: 5 is written as "2 1". Key 2 would sort ahead of it in the
    // map, so a provisional set that was written by mistake would break the very next line.
    sets[5] = sample();
    sets[2].provisional = true;  // not written
    const std::string text = swatches::swatch_file_text(sets, 16);
    std::istringstream in(text);
    std::string l;
    std::getline(in, l);
    EXPECT_EQ(l, "swatches 4");
    std::getline(in, l);
    EXPECT_EQ(l.substr(0, 26), "2 1 000000 010203 020406 -");
    // The tail is the last two colours of slot 3, then hair as "- FFEEDD -" and eyes as "- - -
    // 000001".
    EXPECT_EQ(l.substr(l.size() - 38), " 3E7CBA 3F7EBD - FFEEDD - - - - 000001");
    // After list, hash, width and height come run lengths that alternate between 0 and 1, starting
    // with 0. {1,1,0,0,0,1} therefore opens with an empty run: 0, 2, 3, 1. Masks that follow an
    // under line belong to that record, and the records come in code order, 3 before 263.
    const char* rest[] = {
        "mask 0 1122334455667788 3 2 0 2 3 1", "mask 5 00000000000000ff 2 2 4", "mask 5 00000000000000fe 1 1 0 1",
        "under 2 1 0 3", "mask 0 0000000000000def 1 2 0 1 1", "under 2 1 1 7", "mask 1 0000000000000abc 2 1 1 1",
    };
    for (const char* want : rest) {
        ASSERT_TRUE(std::getline(in, l));
        EXPECT_EQ(l, want);
    }
    // The failed read proves that nothing follows, the provisional set included.
    EXPECT_FALSE(std::getline(in, l));
    // 16 choices need no colours line; 20 must be named, since the reader takes a file without
    // that line as 16.
    EXPECT_EQ(swatches::swatch_file_text(sets, 20).substr(0, 22), "swatches 4\ncolours 20\n");
}

TEST(SwatchFile, RoundTrip) {
    for (const int choices : {16, 20}) {
        SCOPED_TRACE(choices);
        std::map<int, Set> sets;
        sets[5] = sample();
        sets[31] = sample();
        // Column 19 exists only in a file of 20 choices. With 16 it would not be written and the
        // comparison would fail.
        if (choices == 20) sets[31].slots[2][19] = 0x123456;
        sets[31].masks[2].push_back({7, 4, 1, {1, 0, 1, 1}});  // a first texel of 1
        const auto back = parse(swatches::swatch_file_text(sets, choices), choices);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_TRUE(same(back.at(5), sets[5]));
        EXPECT_TRUE(same(back.at(31), sets[31]));
    }
}

TEST(SwatchFile, ReaderRules) {
    // Both lines are well formed, so where a case keeps no set, the cause is what surrounds the
    // line or the change made to it. Cutting 8 characters removes one entry and the newline;
    // cutting 1 removes just the newline.
    const std::string s16 = set_line("0 1", 16), s20 = set_line("0 1", 20);
    struct Case {
        const char* what;
        std::string text;
        int choices;
        size_t sets;
    };
    const Case cases[] = {
        {"no version line", s16, 16, 0},
        {"another version", "swatches 3\n" + s16, 16, 0},
        {"another version, then ours", "swatches 3\nswatches 4\n" + s16, 16, 1},
        {"20 choices read for 16", "swatches 4\ncolours 20\n" + s20, 16, 0},
        {"16 choices read for 20", "swatches 4\n" + s16, 20, 0},
        {"20 for 20", "swatches 4\ncolours 20\n" + s20, 20, 1},
        {"no last newline", "swatches 4\n" + s16.substr(0, s16.size() - 1), 16, 1},
        {"a bad entry", "swatches 4\n" + set_line("0 1", 16, " zz"), 16, 0},
        {"one entry short", "swatches 4\n" + s16.substr(0, s16.size() - 8) + "\n", 16, 0},
        {"fighter out of range", "swatches 4\n" + set_line("16 0", 16), 16, 0},
        {"negative costume", "swatches 4\n" + set_line("1 -1", 16), 16, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse(c.text, c.choices).size(), c.sets);
    }
}

TEST(SwatchFile, MaskAndUnderLinesOutOfPlace) {
    const std::string text = "swatches 4\n"
                             "mask 2 1 1 1 0 1\n" +  // before any set line
                             set_line("3 0", 16) +
                             "mask 2 2 1 1 0 1\n"
                             "mask 2 3 1025 1 5\n"       // too wide
                             "mask 6 4 1 1 0 1\n"        // no such list
                             "mask 3 5 4 2 1 2 100\n"    // runs past the end
                             "mask 4 6 4 2 3 2\n"        // runs short
                             "under 3 0 1 9\n"
                             "mask 2 7 1 1 0 1\n"        // list 2 inside an under record
                             "mask 1 8 1 1 0 1\n"
                             "under 9 0 0 9\n"           // no such set
                             "mask 0 9 1 1 0 1\n"
                             "under 3 0 0 0\n"           // no item
                             "mask 0 10 1 1 0 1\n" +
                             set_line("3 0", 16).replace(3, 7, " 112233") +  // the second one wins
                             "mask 5 11 1 1 0 1\n" + set_line("4 1", 16);
    // Reads the whole text, where the second "3 0" line replaces the set under key 6 together with
    // its masks and under records. Only mask 5, which follows that line, is left in it.
    const auto sets = parse(text);
    ASSERT_EQ(sets.size(), 2u);
    const Set& s = sets.at(6);
    EXPECT_EQ(s.slots[0][0], 0x112233);
    EXPECT_TRUE(s.unders.empty());
    EXPECT_TRUE(s.masks[2].empty() && s.masks[3].empty() && s.masks[4].empty());
    ASSERT_EQ(s.masks[5].size(), 1u);
    EXPECT_EQ(s.masks[5][0].hash, 0x11u);  // hashes are hexadecimal

    // Stops ahead of the replacing line to see what the earlier lines had built up.
    const auto first = parse(text.substr(0, text.find("under 3 0 0 0")));
    const Set& f = first.at(6);
    ASSERT_EQ(f.masks[2].size(), 1u);
    EXPECT_EQ(f.masks[2][0].hash, 2u);
    ASSERT_EQ(f.masks[3].size(), 1u);
    // 4 x 2 makes 8 texels: one 0, two 1s, then a run of 100 cut off at the end of the mask.
    EXPECT_EQ(f.masks[3][0].mask, (std::vector<uint8_t>{0, 1, 1, 0, 0, 0, 0, 0}));
    ASSERT_EQ(f.masks[4].size(), 1u);
    // Three 0s and two 1s cover 5 of 8 texels; the rest stay 0.
    EXPECT_EQ(f.masks[4][0].mask, (std::vector<uint8_t>{0, 0, 0, 1, 1, 0, 0, 0}));
    ASSERT_EQ(f.unders.size(), 1u);
    // "under 3 0 1 9" is place 1, item 9. Its list 2 mask was dropped without ending the record,
    // so the list 1 mask after it still arrived.
    const auto& u = f.unders.at(256 + 9);
    EXPECT_TRUE(u.lists[0].empty());
    ASSERT_EQ(u.lists[1].size(), 1u);
    EXPECT_EQ(u.lists[1][0].hash, 8u);
}

TEST(SwatchFile, MemoryAFileMayClaimIsBounded) {
    // 65 masks in one list: the 64 first are kept. Each 30-byte line below
    // claims 1 MiB.
    std::string many = "swatches 4\n" + set_line("0 0", 16);
    for (int i = 0; i < 65; ++i) many += "mask 2 " + std::to_string(i + 1) + " 1 1 0 1\n";
    many += "under 0 0 0 5\n";
    // One short run is enough, because the texels it leaves out are filled with 0. The claim comes
    // from the width and height, not from the length of the line.
    for (int i = 0; i < 3; ++i) many += "mask 0 " + std::to_string(100 + i) + " 1024 1024 9\n";
    testing::internal::CaptureStderr();
    swatches::FileLimits limits;
    // The 64 one-byte masks and the first large one take 1 MiB + 64 bytes; a second large one
    // would pass 2 MiB by 64 bytes.
    limits.mask_bytes = 2ull << 20;
    const auto sets = parse(many, 16, limits);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sets.at(0).masks[2].size(), 64u);
    EXPECT_EQ(sets.at(0).unders.at(5).lists[0].size(), 1u);  // 1 MiB + 64 bytes, then no room
    size_t said = 0;
    // Counts the messages: however many masks were turned away, one is expected.
    for (size_t at = log.find("swatches:"); at != std::string::npos; at = log.find("swatches:", at + 1)) ++said;
    EXPECT_EQ(said, 1u);
}

// A folder for one test, removed with its contents even when an ASSERT leaves the test early. It
// must be made inside a running test, because the name uses the current test's info, and the
// process id keeps parallel runs apart.
struct Folder {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("qv_swatches_" + std::to_string(::getpid()) + "_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name());
    Folder() { std::filesystem::create_directories(dir); }
    ~Folder() { std::filesystem::remove_all(dir); }
};

TEST(SwatchFile, ReadingPublishesABookAndOnlyTheFileFirstBytes) {
    Folder folder;
    naomi2::init_look_tables();
    // Leftovers for a fighter the new file lacks, so the checks below can tell clearing the tables
    // from merely writing over them.
    naomi2::set_swatch_colour(9, 0, 2, 0x445566);  // an old game's colour
    naomi2::make_tex_masks(9, 0, 3, {{1, 1, 1, {1}}});
    std::map<int, Set> sets;
    sets[4] = sample();
    const std::string text = swatches::swatch_file_text(sets, 16);
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is read.
    std::ofstream(folder.dir / "swatches.txt", std::ios::binary) << text << set_line("7 1", 16);

    std::unique_ptr<swatches::Book> owner;
    std::string made_for;
    // Any value but 0 would do: the test must see it reset.
    uint64_t seen = 77;
    swatches::FileRequest q;
    q.facts = {true, 16, true};
    q.owner = &owner;
    q.made_for = &made_for;
    q.game_path = "/roms/vf4.zip";
    q.game_folder = folder.dir.string();
    q.last_seen = &seen;
    q.limits.file_bytes = text.size();  // the last set line is past the cap
    swatches::read_swatch_file(q);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->file_path, folder.dir.string() + "/swatches.txt");
    EXPECT_EQ(owner->game_path, "/roms/vf4.zip");
    EXPECT_TRUE(owner->has_hair_eyes);
    EXPECT_EQ(owner->sets.size(), 1u);
    EXPECT_EQ(made_for, "/roms/vf4.zip");
    EXPECT_EQ(seen, 0u);
    EXPECT_EQ(naomi2::swatch_colours[9][0][2].load(), -1);
    EXPECT_TRUE(naomi2::swatch_masks[9][0][3].empty());
    // Key 4 is fighter 2, costume 0; slot 1, column 0 holds colour 16.
    EXPECT_EQ(naomi2::swatch_colours[2][0][1].load(), 16 * 0x010203);
    {
        std::lock_guard<std::mutex> lock(naomi2::looks_mutex);
        ASSERT_EQ(naomi2::swatch_masks[2][0][0].size(), 2u);  // the set's, then the under record's
        EXPECT_EQ(naomi2::swatch_masks[2][0][0][1]->hash, 0xDEFu);
        EXPECT_EQ(naomi2::swatch_masks[2][0][1].size(), 1u);
        EXPECT_EQ(naomi2::swatch_masks[2][0][5].size(), 2u);
    }
    // The same game again keeps the Book; an unknown game does nothing.
    swatches::Book* kept = owner.get();
    // A second read that started over would set this back to 0.
    seen = 5;
    swatches::read_swatch_file(q);
    EXPECT_EQ(owner.get(), kept);
    q.facts.known = false;
    q.game_path = "/roms/other.zip";
    swatches::read_swatch_file(q);
    EXPECT_EQ(owner.get(), kept);
    EXPECT_EQ(seen, 5u);
}

// Key 31 is the last valid one, fighter 15 in costume 1. The generation must move when the tables
// change and stay put otherwise.
TEST(SwatchFile, ApplyingASetFillsTheGameTables) {
    naomi2::init_look_tables();
    Set s = sample();
    const uint64_t before = naomi2::swatch_generation.load();
    swatches::apply_swatch_set(31, s);
    EXPECT_EQ(naomi2::swatch_colours[15][1][0].load(), 0);
    EXPECT_EQ(naomi2::swatch_colours[15][1][3].load(), 48 * 0x010203);
    const uint64_t after = naomi2::swatch_generation.load();
    EXPECT_GT(after, before);
    swatches::apply_swatch_set(31, s);  // nothing new
    EXPECT_EQ(naomi2::swatch_generation.load(), after);
    swatches::apply_swatch_set(32, s);  // no such fighter
    EXPECT_EQ(naomi2::swatch_generation.load(), after);
}

TEST(SwatchFile, TheWorkerWritesTheBookWhole) {
    Folder folder;
    swatches::Book book;
    book.file_path = (folder.dir / "swatches.txt").string();
    book.choices = 20;
    book.sets[5] = sample();
    // Called directly on the test's thread, so the file can be checked as soon as it returns.
    swatches::write_swatch_file(book);
    std::ifstream in(book.file_path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), swatches::swatch_file_text(book.sets, 20));
    // No temporary file may stay behind after a save.
    EXPECT_FALSE(std::filesystem::exists(book.file_path + ".new"));
}

// A file that cannot be saved is said once, not after every set the worker
// makes; each later result tries again, and a save that works again lifts
// the silence, so the next failure is said too.
TEST(SwatchFile, AFailedSaveIsSaidOnceAndTriedAgain) {
    Folder folder;
    swatches::Book book;
    book.file_path = (folder.dir / "swatches.txt").string();
    book.sets[5] = sample();
    std::ofstream(book.file_path) << "swatches 4\n";
    std::filesystem::permissions(book.file_path, std::filesystem::perms::owner_read);
    // Captures the output of one save at a time. The result is stored first because the order in
    // which make_pair's arguments are evaluated is not fixed, and the capture must end after the
    // write.
    auto save = [&book] {
        testing::internal::CaptureStderr();
        const bool saved = swatches::write_swatch_file(book);
        return std::make_pair(saved, testing::internal::GetCapturedStderr());
    };
    const std::string said = "swatches: couldn't save " + book.file_path +
                             ": it is read-only (tried again after each new set)\n";
    EXPECT_EQ(save(), std::make_pair(false, said));
    EXPECT_EQ(save(), std::make_pair(false, std::string()));
    EXPECT_EQ(save(), std::make_pair(false, std::string()));
    std::filesystem::permissions(book.file_path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(save(), std::make_pair(true, std::string()));
    std::ifstream in(book.file_path, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), swatches::swatch_file_text(book.sets, book.choices));
    // The file may stay read-only: on POSIX, removing it depends on the folder's permissions.
    std::filesystem::permissions(book.file_path, std::filesystem::perms::owner_read);
    EXPECT_EQ(save(), std::make_pair(false, said));
}

}  // namespace
