// ROM folders in their search order, the assets folder, the reasons a file
// cannot be played and the dialog's callback.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "app/data/rom_folders.h"
#include "app/settings/settings.h"
#include "board/romset/romset.h"
#include "plat/files.h"
#include "tests/app/data/data_fixture.h"

namespace {

// Gives HOME a value for one scope and puts the earlier state back at its end. The environment
// belongs to the whole process, so the object has to stay alive across the calls that read HOME.
class Home {
public:
    // A null value removes HOME, while "" leaves it set but empty. getenv tells these two apart,
    // and NoHomeAndNothingSet runs both.
    explicit Home(const char* value) {
        // Copied into a string before the environment changes, because setenv and unsetenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv("HOME"))
            old_ = old, had_ = true;
        if (value)
            ::setenv("HOME", value, 1);
        else
            ::unsetenv("HOME");
    }
    ~Home() {
        if (had_)
            ::setenv("HOME", old_.c_str(), 1);
        else
            ::unsetenv("HOME");
    }

private:
    std::string old_;
    // old_ is empty both when HOME was unset and when it was set to "", so this flag decides
    // between unsetenv and setenv on the way out.
    bool had_ = false;
};

// Seven sources give nine entries, because the zips setting alone adds three: the roms setting,
// the zips' folders, roms beside the program, roms in the data folder, the user's roms, Downloads
// and its vf4-roms.
TEST(RomFolders, SevenSourcesInOrder) {
    Home home("/home/me");
    Settings s;
    s.roms = "/my/roms";
    // The zips' folders are expected in the order of their keys (vf4, vf4cart, vf4evo), not in the
    // order set here. Each is the path up to and including its last separator, where a backslash
    // counts too: "/z/vf4.zip" gives "/z/". A bare name gives "./" and an empty path adds nothing.
    s.zips["vf4"] = "/z/vf4.zip";
    s.zips["vf4evo"] = "C:\\sets\\vf4evo.zip";
    s.zips["vf4cart"] = "vf4cart.zip";
    s.zips["vf4tuned"] = "";
    // Asked for at run time, as it depends on where the test program lies. "roms" is joined to it
    // directly, while "/data" gets a slash.
    std::string base = plat::base_path();
    EXPECT_EQ(find_roms_folders(s, "/data", "/user/roms"),
              (std::vector<std::string>{"/my/roms", "/z/", "./", "C:\\sets\\", base + "roms", "/data/roms",
                                        "/user/roms", "/home/me/Downloads", "/home/me/Downloads/vf4-roms"}));
}

TEST(RomFolders, NoHomeAndNothingSet) {
    // The cast gives both elements the type const char*; a bare nullptr beside "" would leave the
    // list without one common type, and the loop would not compile.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        Home home(value);
        std::vector<std::string> got = find_roms_folders(Settings{}, ".", "");
        // An assertion that stops the test, since the lines below index up to 3. The empty
        // settings and the empty user folder add no entries, and without a usable HOME the
        // Downloads folders are looked for under ".".
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[1], "./roms");
        EXPECT_EQ(got[2], "./Downloads");
        EXPECT_EQ(got[3], "./Downloads/vf4-roms");
    }
}

// The folders are built up step by step on one tree, so the order of the checks matters: each
// relies on what the earlier steps made.
TEST(AssetsFolder, FirstCandidateWithTheMenu) {
    TestDir d;
    // Keeps its final slash, because the expected results append to it directly. From a/b/bin/,
    // "../../assets" is a/assets.
    std::string base = d.str() + "/a/b/bin/";
    std::filesystem::create_directories(base);
    // No menu.rml exists in this tree yet, so the answer falls back to the plain relative name.
    EXPECT_EQ(find_assets_folder(base), "assets");
    std::filesystem::create_directories(d.str() + "/a/assets/ui");
    TestDir::write(d.str() + "/a/assets/ui/menu.rml", "<rml/>");
    EXPECT_EQ(find_assets_folder(base), base + "../../assets");
    std::filesystem::create_directories(base + "assets/ui");
    EXPECT_EQ(find_assets_folder(base), base + "../../assets") << "a folder without the menu is no answer";
    // Now both folders hold the menu, and the one right beside the base wins over the one two
    // levels up.
    TestDir::write(base + "assets/ui/menu.rml", "<rml/>");
    EXPECT_EQ(find_assets_folder(base), base + "assets");
}

TEST(GameNotLoaded, Reasons) {
    struct Case {
        RomStatus status;
        const char* detail;
        std::string text;
    };
    // The detail is printed as given, path included. With status ok the text is empty even though
    // a detail is set, and no_bios names naomi2.zip itself when the detail is empty.
    const Case cases[] = {
        {RomStatus::ok, "vf4.zip", ""},
        {RomStatus::not_found, "/r/vf4.zip", "/r/vf4.zip wasn't found."},
        {RomStatus::not_a_set, "x.zip",
         "x.zip isn't one of this game's sets: vf4evoct, vf4evo, vf4tuned, vf4cart or vf4 (MAME's names)."},
        {RomStatus::no_bios, "", "naomi2.zip (the NAOMI 2 BIOS) isn't beside it."},
        {RomStatus::no_disc, "vf4evo.chd",
         "Its disc, vf4evo.chd, isn't beside it (or in a folder named after the set)."},
    };
    for (const Case& c : cases) {
        // The reason stays at its default here, which gives the plain wording for each status; the
        // next test fills it in.
        RomCheck check;
        check.status = c.status;
        check.detail = c.detail;
        EXPECT_EQ(explain_game_not_loaded(check), c.text);
    }
}

// A file that is there but cannot be opened is named with the reason, not
// as missing; an opener's "nothing there" is still "wasn't found".
TEST(GameNotLoaded, AFileThereButUnusableSaysWhy) {
    struct Case {
        RomStatus status;
        const char* detail;
        const char* reason;
        std::string text;
    };
    // "No such file or directory" and "Not a directory" both count as missing and keep the plain
    // wording. Another opening error, such as "Permission denied", is quoted whole with a full
    // stop added. For not_a_set the reason changes nothing.
    const Case cases[] = {
        {RomStatus::not_found, "vf4cart.zip", "/r/vf4cart.zip is not a regular file",
         "vf4cart.zip can't be used: it isn't a regular file."},
        {RomStatus::not_found, "vf4cart.zip", "cannot open /r/vf4cart.zip: Permission denied",
         "vf4cart.zip can't be used: cannot open /r/vf4cart.zip: Permission denied."},
        {RomStatus::not_found, "vf4cart.zip", "cannot open /r/vf4cart.zip: No such file or directory",
         "vf4cart.zip wasn't found."},
        {RomStatus::not_found, "vf4cart.zip", "cannot open /r/x/vf4cart.zip: Not a directory",
         "vf4cart.zip wasn't found."},
        {RomStatus::no_bios, "naomi2.zip", "/r/naomi2.zip is not a regular file",
         "naomi2.zip can't be used: it isn't a regular file."},
        {RomStatus::no_bios, "naomi2.zip", "cannot open /r/naomi2.zip: No such file or directory",
         "naomi2.zip (the NAOMI 2 BIOS) isn't beside it."},
        {RomStatus::no_disc, "gds-0024c.chd", "/r/gds-0024c.chd is not a regular file",
         "gds-0024c.chd can't be used: it isn't a regular file."},
        {RomStatus::not_a_set, "x.zip", "/r/x.zip is not a regular file",
         "x.zip isn't one of this game's sets: vf4evoct, vf4evo, vf4tuned, vf4cart or vf4 (MAME's names)."},
    };
    for (const Case& c : cases) {
        RomCheck check;
        check.status = c.status;
        check.detail = c.detail;
        check.reason = c.reason;
        // Most cases share a detail, so the reason is what tells them apart in a failure message.
        EXPECT_EQ(explain_game_not_loaded(check), c.text) << c.reason;
    }
}

TEST(GameNotLoaded, LoadFailuresInWords) {
    struct Case {
        const char* zip;
        const char* error;
        std::string text;
    };
    // The zip's path is cut to its last name, and the error's wording picks the sentence. Three
    // endings (bad deflate data, crc mismatch, truncated) all become "damaged", with the file's
    // name taken from before the colon. The last case also has a colon but matches no known form,
    // so it is quoted whole. "can't open" and "cannot open" are treated differently.
    const Case cases[] = {
        {"/r/vf4cart.zip", "mpr-23918.ic23s: bad deflate data",
         "vf4cart.zip can't be used: its file mpr-23918.ic23s is damaged."},
        {"/r/vf4cart.zip", "mpr-23918.ic23s: crc mismatch",
         "vf4cart.zip can't be used: its file mpr-23918.ic23s is damaged."},
        {"/r/vf4cart.zip", "epr-23934.ic11: truncated", "vf4cart.zip can't be used: its file epr-23934.ic11 is damaged."},
        {"/r/vf4cart.zip", "/r/vf4cart.zip is not a zip",
         "vf4cart.zip can't be used: it isn't a whole zip file (it is cut short or damaged)."},
        {"/r/naomi2.zip", "main_eeprom.bin not found in /r/naomi2.zip",
         "naomi2.zip can't be used: it lacks the file main_eeprom.bin."},
        {"/r/naomi2.zip", "x76f100_eeprom.bin: unknown compression",
         "naomi2.zip can't be used: its file x76f100_eeprom.bin is packed in a way this program can't read."},
        {"/r/vf4cart.zip", "mpr-23912.ic17s has the wrong size: 4 bytes, expected 8388608",
         "vf4cart.zip can't be used: a file in it has the wrong size (mpr-23912.ic17s has the wrong size: 4 bytes, "
         "expected 8388608)."},
        {"/r/vf4cart.zip", "/r/vf4cart.zip is not a regular file", "vf4cart.zip can't be used: it isn't a regular file."},
        {"/r/vf4cart.zip", "can't open /r/vf4cart.zip", "vf4cart.zip can't be used: it can't be read."},
        {"vf4evo.zip", "cannot open /r/gds-0024c.chd: bad header",
         "vf4evo.zip can't be used: cannot open /r/gds-0024c.chd: bad header."},
    };
    for (const Case& c : cases) EXPECT_EQ(explain_load_failure(c.zip, c.error), c.text) << c.error;
}

TEST(GameNotLoaded, SetsAndFoldersLookedIn) {
    // A final slash is dropped before comparing, so four folders become two, each at its first
    // place.
    EXPECT_EQ(sets_and_folders({"/a/roms", "/b/", "/a/roms/", "/b"}),
              "This game plays the sets vf4evoct, vf4evo, vf4tuned, vf4cart and vf4 (MAME's names), each with "
              "naomi2.zip beside it.\nLooked in: /a/roms, /b.");
}

// An empty list means cancelled and a null list means failure. Both still set done to 1, so code
// waiting on it is released whatever the outcome.
TEST(FileDialog, CallbackRecord) {
    FileChoice cancelled;
    const char* none[] = {nullptr};
    on_file_chosen(cancelled, none);
    EXPECT_EQ(cancelled.done.load(), 1);
    EXPECT_TRUE(cancelled.chosen.empty());

    FileChoice failed;
    on_file_chosen(failed, nullptr);
    EXPECT_EQ(failed.done.load(), 1);

    // Called on another thread, as a dialog may.
    FileChoice chosen;
    // The final null ends the list; no count is passed to the callback.
    const char* paths[] = {"/r/vf4.zip", "/r/vf4evo.zip", nullptr};
    // Joined before the result is read, so the callback's writes to chosen are complete and
    // visible here.
    std::thread([&] { on_file_chosen(chosen, paths); }).join();
    EXPECT_EQ(chosen.chosen, (std::vector<std::string>{"/r/vf4.zip", "/r/vf4evo.zip"}));
}

// Checks only the joined folder list and one absent phrase, leaving the rest of the wording free
// to change.
TEST(FileDialog, WhereToPutThemWithoutOne) {
    std::string line = where_to_put_roms({"/a/roms", "/b"});
    EXPECT_NE(line.find("in one of: /a/roms, /b"), std::string::npos);
    // Said whether or not a chooser was there: the front end says which.
    EXPECT_EQ(line.find("no file chooser"), std::string::npos);
}

}  // namespace
