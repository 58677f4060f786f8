// Game list, GD-ROM table, set names of paths, identification and scans.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/romset/romset.h"
#include "tests/board/romset/temp_dir.h"

namespace {

TEST(GameSets, ListHoldsTheFiveSetsInMenuOrder) {
    // The order is part of what is tested: the two arrays below run in parallel with the list by
    // index.
    const auto& list = game_list();
    ASSERT_EQ(list.size(), 5u);
    const char* sets[] = {"vf4evoct", "vf4evo", "vf4tuned", "vf4cart", "vf4"};
    const bool gdrom[] = {false, true, true, false, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].set, sets[i]);
        EXPECT_EQ(list[i].gdrom, gdrom[i]) << sets[i];
        // Compares addresses, so the lookup must return the element of the list itself and not a
        // copy.
        EXPECT_EQ(find_game_set(sets[i]), &list[i]);
    }
    EXPECT_EQ(list[1].title, "Virtua Fighter 4 Evolution (GD-ROM)");
    EXPECT_EQ(list[3].title, "Virtua Fighter 4");
    // Names must match exactly: no folding of case and no trimming of blanks.
    EXPECT_EQ(find_game_set("VF4"), nullptr);
    EXPECT_EQ(find_game_set("vf4 "), nullptr);
    EXPECT_EQ(find_game_set("vf4b"), nullptr);  // revisions are not in the list
}

TEST(GameSets, GdromRowsForEverySetAndRevision) {
    // Unlike the game list, this table also knows the revisions, such as vf4b with a disc of its
    // own. Revisions of one game share the pic name. A cartridge set has no row, so vf4cart gives
    // null.
    struct Row {
        const char* set;
        const char* disc;
        const char* pic;
    } rows[] = {
        {"vf4tuned", "gds-0036f", "317-0387-com.pic"}, {"vf4tunedd", "gds-0036d", "317-0387-com.pic"},
        {"vf4tuneda", "gds-0036a", "317-0387-com.pic"}, {"vf4evo", "gds-0024c", "317-0338-jpn.pic"},
        {"vf4evob", "gds-0024b", "317-0338-jpn.pic"},  {"vf4evoa", "gds-0024a", "317-0338-jpn.pic"},
        {"vf4", "gds-0012c", "317-0314-com.pic"},      {"vf4b", "gds-0012b", "317-0314-com.pic"},
        {"vf4o", "gds-0012", "317-0314-com.pic"},
    };
    for (const Row& r : rows) {
        const GdromSet* g = find_gdrom_set(r.set);
        ASSERT_NE(g, nullptr) << r.set;
        EXPECT_STREQ(g->disc, r.disc);
        EXPECT_STREQ(g->pic, r.pic);
    }
    EXPECT_EQ(find_gdrom_set("vf4cart"), nullptr);
    EXPECT_EQ(find_gdrom_set("VF4"), nullptr);
}

TEST(GameSets, SetNameOfPath) {
    // The name starts after the last slash or backslash and loses a closing ".zip" or ".ZIP".
    // Mixed case such as ".Zip" stays, and so does a name that is just ".zip", as nothing would be
    // left of it. A path that ends in a slash gives an empty name.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/roms/vf4evoct.ZIP", "vf4evoct"}, {"x.zip", "x"},          {".zip", ".zip"},
        {"/a/.zip", ".zip"},                {"a\\b\\vf4.zip", "vf4"}, {"vf4.Zip", "vf4.Zip"},
        {"roms/vf4", "vf4"},                {"vf4tuned.zip", "vf4tuned"}, {"a/b/", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(set_name_of_path(c.path), c.name) << c.path;
}

// One directory, one path and the expected answer. detail is the bare name of the file that is
// missing or not accepted, and is empty for ok.
struct IdentifyCase {
    const char* name;
    std::vector<const char*> files;  // created empty in the directory
    const char* path;                // relative to the directory
    RomStatus status;
    const char* detail;
    const char* found;  // set the lookup found, or null
};

TEST(GameSets, IdentifyTellsEachStatus) {
    // The lookup goes by the exact name, and a failed check still reports the set it found; found
    // is null just for not_a_set. The missing file is named after the set and not after the path
    // given: vf4evoct.ZIP is reported as vf4evoct.zip. A disc counts in the set's folder or beside
    // the zip, and it must be the one for that set: gds-0012b.chd does not serve vf4.
    const IdentifyCase cases[] = {
        {"disc in the set's folder", {"vf4.zip", "naomi2.zip", "vf4/gds-0012c.chd"}, "vf4.zip",
         RomStatus::ok, "", "vf4"},
        {"disc beside the zip", {"vf4.zip", "naomi2.zip", "gds-0012c.chd"}, "vf4.zip",
         RomStatus::ok, "", "vf4"},
        {"no disc", {"vf4.zip", "naomi2.zip", "gds-0012b.chd"}, "vf4.zip", RomStatus::no_disc,
         "gds-0012c.chd", "vf4"},
        {"evolution disc", {"vf4evo.zip", "naomi2.zip"}, "vf4evo.zip", RomStatus::no_disc,
         "gds-0024c.chd", "vf4evo"},
        {"case matters", {"VF4.zip", "naomi2.zip", "gds-0012c.chd"}, "VF4.zip",
         RomStatus::not_a_set, "VF4.zip", nullptr},
        {"revision rows do not identify", {"vf4b.zip", "naomi2.zip"}, "vf4b.zip",
         RomStatus::not_a_set, "vf4b.zip", nullptr},
        {"missing zip", {"naomi2.zip"}, "vf4cart.zip", RomStatus::not_found, "vf4cart.zip",
         "vf4cart"},
        {"upper-case extension", {"naomi2.zip"}, "vf4evoct.ZIP", RomStatus::not_found,
         "vf4evoct.zip", "vf4evoct"},
        {"no bios", {"vf4cart.zip"}, "vf4cart.zip", RomStatus::no_bios, "naomi2.zip", "vf4cart"},
        {"bios in a subfolder does not count", {"vf4cart.zip", "x/naomi2.zip"}, "vf4cart.zip",
         RomStatus::no_bios, "naomi2.zip", "vf4cart"},
        {"cartridge", {"vf4cart.zip", "naomi2.zip"}, "vf4cart.zip", RomStatus::ok, "", "vf4cart"},
        {"zip is a directory", {"vf4cart.zip/x", "naomi2.zip"}, "vf4cart.zip",
         RomStatus::not_found, "vf4cart.zip", "vf4cart"},
    };
    for (const IdentifyCase& c : cases) {
        TempDir d;
        // The files are empty, so ok here comes from names and file types and not from content. An
        // entry such as "vf4cart.zip/x" makes vf4cart.zip a directory.
        for (const char* f : c.files) d.put(f);
        // A marker that is not null. With a null start, a call that forgets to write found would
        // pass the not_a_set cases unnoticed.
        const GameSet* found = reinterpret_cast<const GameSet*>(1);
        RomCheck r = identify_rom_file(d.file(c.path), found);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.detail, c.detail) << c.name;
        // The path is filled in for ok alone, so a caller can't take up the path of a failed
        // check.
        EXPECT_EQ(r.path, c.status == RomStatus::ok ? d.file(c.path) : "") << c.name;
        if (c.found) {
            ASSERT_NE(found, nullptr) << c.name;
            EXPECT_EQ(found->set, c.found) << c.name;
        } else {
            EXPECT_EQ(found, nullptr) << c.name;
        }
    }
}

// A FIFO in place of a file is refused as not a regular file. The test holds
// each FIFO open for writing, so a reader that opens it anyway does not block
// here but wrongly takes it for a file.
TEST(GameSets, AFifoIsNoFile) {
    struct Case {
        const char* name;
        std::vector<const char*> files;
        const char* fifo;
        const char* path;
        RomStatus status;
        const char* detail;
    } cases[] = {
        {"game zip", {"naomi2.zip"}, "vf4cart.zip", "vf4cart.zip", RomStatus::not_found, "vf4cart.zip"},
        {"BIOS", {"vf4cart.zip"}, "naomi2.zip", "vf4cart.zip", RomStatus::no_bios, "naomi2.zip"},
        {"disc", {"vf4.zip", "naomi2.zip"}, "gds-0012c.chd", "vf4.zip", RomStatus::no_disc, "gds-0012c.chd"},
    };
    for (const Case& c : cases) {
        TempDir d;
        for (const char* f : c.files) d.put(f);
        const std::string fifo = d.file(c.fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // O_RDWR because a non-blocking open for writing alone fails with ENXIO while the FIFO has
        // no reader.
        const int writer = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        const GameSet* found = nullptr;
        const RomCheck r = identify_rom_file(d.file(c.path), found);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.detail, c.detail) << c.name;
        // reason gives the full path and the cause, while detail holds the bare file name.
        EXPECT_EQ(r.reason, fifo + " is not a regular file") << c.name;
        // Just the case with the FIFO as game zip is scanned as well: the scan must hand on the
        // reason and not simply report that nothing was found.
        if (c.status == RomStatus::not_found) {
            const RomCheck s = scan_rom_files(*find_game_set("vf4cart"), {d.path()}, "");
            EXPECT_EQ(s.status, RomStatus::not_found);
            EXPECT_EQ(s.reason, fifo + " is not a regular file") << "the scan tells why the file was passed over";
        }
        ::close(writer);
    }
}

TEST(GameSets, IdentifyWithoutDirectoryLooksInTheCurrentOne) {
    TempDir d;
    d.put("vf4cart.zip");
    ChangeDir cd(d.path());
    const GameSet* found = nullptr;
    // no_bios and not not_found: the zip was already found in the current directory, and the BIOS
    // is looked for there too.
    EXPECT_EQ(identify_rom_file("vf4cart.zip", found).status, RomStatus::no_bios);
    d.put("naomi2.zip");
    RomCheck r = identify_rom_file("vf4cart.zip", found);
    EXPECT_EQ(r.status, RomStatus::ok);
    EXPECT_EQ(r.path, "vf4cart.zip");
}

TEST(GameSets, ScanPrefersAnyCompleteCandidate) {
    TempDir d;
    d.put("pick/vf4cart.zip");  // the explicit path, without its BIOS
    d.put("a/vf4cart.zip");     // also without BIOS
    d.put("b/vf4cart.zip");
    d.put("b/naomi2.zip");
    const GameSet& cart = *find_game_set("vf4cart");

    // The empty name and the missing directory are passed over. The explicit path and "a" both
    // lack the BIOS, and these failures must not end the scan before it reaches "b".
    RomCheck r = scan_rom_files(cart, {"", d.file("missing"), d.file("a"), d.file("b")},
                                d.file("pick/vf4cart.zip"));
    EXPECT_EQ(r.status, RomStatus::ok);
    EXPECT_EQ(r.path, d.file("b/vf4cart.zip"));
    EXPECT_EQ(r.detail, "");

    // With no complete candidate, the result is the failure of a zip that does exist, because it
    // tells more than not_found.
    r = scan_rom_files(cart, {d.file("a")}, d.file("pick/vf4cart.zip"));
    EXPECT_EQ(r.status, RomStatus::no_bios);
    EXPECT_EQ(r.detail, "naomi2.zip");
    EXPECT_EQ(r.path, "");

    // The detail names the zip of the wanted set and not nothing.zip, the explicit path that was
    // tried.
    r = scan_rom_files(cart, {d.file("none")}, d.file("nothing.zip"));
    EXPECT_EQ(r.status, RomStatus::not_found);
    EXPECT_EQ(r.detail, "vf4cart.zip");

    r = scan_rom_files(cart, {}, "");
    EXPECT_EQ(r.status, RomStatus::not_found);
    EXPECT_EQ(r.detail, "vf4cart.zip");

    // Complete candidates: the explicit path first, then the directories in order.
    d.put("c/vf4cart.zip");
    d.put("c/naomi2.zip");
    d.put("pick/naomi2.zip");
    r = scan_rom_files(cart, {d.file("c"), d.file("b")}, d.file("pick/vf4cart.zip"));
    EXPECT_EQ(r.path, d.file("pick/vf4cart.zip"));
    r = scan_rom_files(cart, {d.file("c"), d.file("b")}, "");
    EXPECT_EQ(r.path, d.file("c/vf4cart.zip"));
}

TEST(GameSets, ScanDirectoriesWithAndWithoutSlashAgree) {
    TempDir d;
    d.put("roms/vf4cart.zip");
    d.put("roms/naomi2.zip");
    ChangeDir cd(d.path());
    const GameSet& cart = *find_game_set("vf4cart");
    // The directory and the file name are joined with one slash in both cases, so the paths are
    // equal as strings.
    RomCheck a = scan_rom_files(cart, {"roms"}, "");
    RomCheck b = scan_rom_files(cart, {"roms/"}, "");
    EXPECT_EQ(a.status, RomStatus::ok);
    EXPECT_EQ(a.path, "roms/vf4cart.zip");
    EXPECT_EQ(b.path, a.path);
}

TEST(GameSets, ScanAcceptsAnOkCandidateOfAnotherSet) {
    TempDir d;
    d.put("vf4evoct.zip");
    d.put("naomi2.zip");
    // The wanted set decides which file name is looked for in directories, but an explicit path is
    // judged by its own name. A caller must therefore take the set from the returned path and not
    // assume the one it asked for.
    RomCheck r = scan_rom_files(*find_game_set("vf4cart"), {}, d.file("vf4evoct.zip"));
    EXPECT_EQ(r.status, RomStatus::ok);
    EXPECT_EQ(r.path, d.file("vf4evoct.zip"));
}

TEST(GameSets, TryRomFileKeepsTheFirstFailure) {
    TempDir d;
    d.put("vf4cart.zip");
    d.put("x/VF4.zip");
    RomCheck r;
    // Carries state from call to call: once it is true, later failures leave r alone.
    bool kept = false;
    EXPECT_FALSE(try_rom_file(d.file("nothing.zip"), r, kept));
    // A missing file is not worth keeping, so r still has its initial values, with an empty
    // detail. Otherwise the first empty directory of a scan would hide a better message from a
    // later one.
    EXPECT_FALSE(kept);
    EXPECT_EQ(r.status, RomStatus::not_found);
    EXPECT_EQ(r.detail, "");
    EXPECT_FALSE(try_rom_file(d.file("vf4cart.zip"), r, kept));
    EXPECT_TRUE(kept);
    EXPECT_EQ(r.status, RomStatus::no_bios);
    EXPECT_FALSE(try_rom_file(d.file("x/VF4.zip"), r, kept));
    // This call fails with another status, since VF4.zip is not a set name, but the earlier
    // no_bios stays.
    EXPECT_EQ(r.status, RomStatus::no_bios);
}

TEST(GameSets, StatusNames) {
    EXPECT_STREQ(rom_status_name(RomStatus::ok), "ok");
    EXPECT_STREQ(rom_status_name(RomStatus::not_found), "not_found");
    EXPECT_STREQ(rom_status_name(RomStatus::not_a_set), "not_a_set");
    EXPECT_STREQ(rom_status_name(RomStatus::no_bios), "no_bios");
    EXPECT_STREQ(rom_status_name(RomStatus::no_disc), "no_disc");
}

}  // namespace
