// The data folder choice against made-up systems of every kind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "app/data/data_folder.h"
#include "app/texts.h"
#include "tests/app/data/data_fixture.h"

using namespace data_folder;

namespace {

class Choose : public DataFolders {
protected:
    // Starts from a fresh Choice, so nothing in the result carries over between two runs in one
    // test. What a run did on disk does carry over, and several tests below depend on that.
    Choice run(const System& sys) {
        Choice c;
        choose(c, in, sys);
        return c;
    }
    std::string above() const { return dir.str() + "/"; }
};

// Pins which marker wins when several are present. Names in a case are relative to the test
// folder, so "prog/portable" lies beside the program and plain "portable" in the folder above it.
// A marker beside the program beats one above, and beside it the order is portable.txt, portable,
// portable.txt.txt, with portable also ahead of userdata.txt.
TEST_F(Choose, MarkerPrecedence) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // relative to the test folder: prog/... or ./...
        std::int32_t reason;
        const char* note;
    };
    const Case cases[] = {
        {"userdata_beside_wins_over_portable_above", {"prog/userdata.txt", "portable"}, userdata_marker,
         "userdata.txt beside the program"},
        {"portable_txt_wins_over_bare", {"prog/portable", "prog/portable.txt"}, portable_marker,
         "portable.txt beside the program"},
        {"bare_wins_over_txt_txt", {"prog/portable", "prog/portable.txt.txt"}, portable_marker,
         "portable beside the program"},
        {"txt_txt_alone", {"prog/portable.txt.txt"}, portable_marker, "portable.txt.txt beside the program"},
        {"portable_before_userdata", {"prog/userdata.txt", "prog/portable"}, portable_marker,
         "portable beside the program"},
        {"above_only", {"userdata"}, userdata_marker, "userdata in the folder above"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the markers of the case before must go first, both in
        // the folder above and beside the program. Otherwise the prog/userdata.txt of the first
        // case would still be there in "above_only" and change its note.
        for (const auto& e : std::filesystem::directory_iterator(dir.str()))
            if (e.is_regular_file())
                std::filesystem::remove(e.path());
        for (const char* stale : {"portable", "portable.txt", "portable.txt.txt", "userdata", "userdata.txt"})
            std::filesystem::remove(program() + "/" + stale);
        for (const std::string& f : c.files)
            put(dir.file(f), "");
        Choice got = run(system(os_mac));
        EXPECT_EQ(got.reason, c.reason);
        EXPECT_EQ(got.marker_note, c.note);
        EXPECT_EQ(got.data_folder, c.reason == portable_marker ? program() : user());
        EXPECT_FALSE(got.say);
        // The counter isn't reset between cases, so zero here covers the earlier cases as well.
        EXPECT_EQ(write_tests, 0) << "a marker settles it without checks";
    }
}

// A marker has to be a file. With a folder of that name the choice goes on as if nothing were
// there, and the single note doesn't mention it.
TEST_F(Choose, AFolderNamedPortableIsNoMarker) {
    std::filesystem::create_directories(program() + "/portable");
    Choice c = run(system(os_other));
    EXPECT_EQ(c.reason, user_default);
    EXPECT_EQ(c.data_folder, user());
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_EQ(c.notes[0], "data folder: " + user() + ", the user data folder");
}

// The variable names a folder this test doesn't make, and it is still taken, with both trailing
// slashes dropped. The marker that lost is named in the note, and the settings.ini waiting in the
// user folder isn't copied beside the program.
TEST_F(Choose, DataEnvWinsOverAMarkerWithoutChecksOrBringing) {
    put(program() + "/portable.txt", "");
    put(user() + "/settings.ini", "game = vf4\n");
    environment["VF4_DATA"] = dir.file("elsewhere") + "//";
    Choice c = run(system(os_mac));
    EXPECT_EQ(c.reason, env);
    EXPECT_EQ(c.data_folder, dir.file("elsewhere"));
    ASSERT_EQ(c.notes.size(), 1u);
    EXPECT_EQ(c.notes[0], "data folder: " + dir.file("elsewhere") + " (VF4_DATA, portable.txt beside the program not used)");
    EXPECT_EQ(write_tests, 0);
    EXPECT_FALSE(exists(program() + "/settings.ini"));
    EXPECT_FALSE(c.say);
}

// Goes through the reasons a program folder is turned down before or by the write test. A
// system_folders entry covers what is below it, but at whole path parts: /usr covers
// /usr/local/games/vf4 and not /usrdata/vf4. An exact_folders entry covers just itself, so
// /Applications/Games gets as far as the write test. The not_writable cases name folders that
// aren't made here, which is why their message is "No such file or directory"; they would fail on
// a machine that has such a folder.
TEST_F(Choose, SystemFolders) {
    struct Case {
        const char* name;
        std::int32_t os;
        std::string program;
        std::vector<std::string> system_folders, exact_folders;
        std::int32_t reason;
        std::string why;
    };
    // Ends in a slash so that the names added in the cases land inside the program folder.
    // WindowsApps and AppTranslocation count on their own platform alone, and the same names
    // elsewhere fall through to the write test.
    std::string prog = program() + "/";
    const Case cases[] = {
        {"usr_local_in_usr", os_mac, "/usr/local/games/vf4/", {"/usr"}, {}, system_folder,
         "it's in a system folder (/usr)"},
        {"usrdata_not_in_usr", os_mac, "/usrdata/vf4/", {"/usr"}, {}, not_writable,
         "a test file couldn't be made there (No such file or directory)"},
        {"applications_exact", os_mac, "/Applications/", {}, {"/", "/Applications"}, system_folder,
         "it's in a system folder (/Applications)"},
        {"inside_applications_is_decided_by_the_write_test", os_mac, "/Applications/Games/", {}, {"/Applications"},
         not_writable, "a test file couldn't be made there (No such file or directory)"},
        {"windows_letter_case_and_separators", os_windows, "C:\\program files\\X\\", {"C:/Program Files"}, {},
         system_folder, "it's in a system folder (C:/Program Files)"},
        {"windows_apps", os_windows, "D:\\WindowsApps\\", {}, {}, system_folder,
         "it's in a system folder (WindowsApps)"},
        {"windows_apps_only_on_windows", os_mac, prog + "WindowsApps/", {}, {}, not_writable,
         "a test file couldn't be made there (No such file or directory)"},
        {"translocated_mac", os_mac, "/private/var/folders/AppTranslocation/1/d/", {}, {}, hidden_copy,
         "macOS runs this app from a hidden copy (App Translocation) until it's moved with the Finder"},
        {"translocation_elsewhere_is_no_reason", os_windows, prog + "AppTranslocation/x/", {}, {}, not_writable,
         "a test file couldn't be made there (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        System sys = system(c.os, c.program);
        sys.system_folders = c.system_folders;
        sys.exact_folders = c.exact_folders;
        Choice got = run(sys);
        EXPECT_EQ(got.reason, c.reason);
        if (c.reason == program_default) {
            EXPECT_EQ(got.data_folder, program());
            continue;
        }
        EXPECT_EQ(got.data_folder, user());
        EXPECT_TRUE(got.say);
        ASSERT_FALSE(got.notes.empty());
        // The note words the place by platform and prints the folder without its trailing
        // separator, so "/Applications/" appears as "/Applications". The reason quotes the listed
        // spelling: C:\program files\X is reported under C:/Program Files.
        std::string place = c.os == os_mac ? "the folder the app is in" : "the program's folder";
        EXPECT_EQ(got.notes[0], "data folder: " + user() + ", the user data folder (" + place + " (" +
                                    without_trailing_separators(c.program) + ") can't be used: " + c.why + ")");
    }
}

TEST_F(Choose, WindowsNameRules) {
    // Three bytes of "C:\" and 198 letters make 201, one over the limit of 200 set below. The
    // length is counted in bytes.
    std::string long_name = "C:\\" + std::string(198, 'a');  // 201 bytes
    System sys = system(os_windows, long_name);
    sys.path_limit = 200;
    Choice c = run(sys);
    EXPECT_EQ(c.reason, not_writable);
    EXPECT_NE(c.notes[0].find("its path is too long for Windows (201 bytes, over 200)"), std::string::npos);

    // Non-ASCII bytes in the path rule the folder out when the record says names aren't UTF-8. The
    // reason is the same not_writable as for a long path, so the note's text is what tells the two
    // apart.
    System narrow = system(os_windows, program() + "/\xc3\xa9t\xc3\xa9/");
    narrow.utf8_names = false;
    c = run(narrow);
    EXPECT_EQ(c.reason, not_writable);
    EXPECT_NE(c.notes[0].find("no UTF-8 code page"), std::string::npos);
}

TEST_F(Choose, FailingWriteTestHook) {
    for (std::int32_t os : {os_mac, os_windows}) {
        System sys = system(os);
        // The hook's own text must come out in the note unchanged, which shows that why is passed
        // on and not replaced by a general message.
        sys.write_test = [](const std::string&, std::string& why) {
            why = "a test file couldn't be written there";
            return false;
        };
        Choice c = run(sys);
        EXPECT_EQ(c.reason, not_writable);
        EXPECT_TRUE(c.say);
        EXPECT_NE(c.notes[0].find("can't be used: a test file couldn't be written there)"), std::string::npos);
        // Without a write test the check passes.
        sys.write_test = nullptr;
        EXPECT_EQ(run(sys).reason, program_default);
        // The run just above chose the program folder and so removed the empty user folder. It is
        // made again so that the next platform starts from the same layout.
        std::filesystem::create_directories(user());
    }
}

// Covers the platform kind that doesn't default to the program folder, then the two that do when
// their program folder is unknown.
TEST_F(Choose, OtherKinds) {
    // No roms folder: the user data folder by default.
    Choice c = run(system(os_other));
    EXPECT_EQ(c.reason, user_default);
    EXPECT_EQ(write_tests, 0);
    // A roms folder beside the executable keeps everything there, unchecked.
    std::filesystem::create_directories(program() + "/roms");
    c = run(system(os_other));
    EXPECT_EQ(c.reason, roms_beside);
    EXPECT_EQ(c.data_folder, program());
    EXPECT_EQ(c.notes[0], "data folder: " + program() + ", the program's (a roms folder beside it)");
    // Still zero after both runs: neither the default nor the roms folder beside the program asks
    // for a write test here.
    EXPECT_EQ(write_tests, 0);
    // Mac and Windows with no base path: the user data folder.
    for (std::int32_t os : {os_mac, os_windows}) {
        System sys = system(os);
        // Cleared after the call because system() takes an empty argument to mean program().
        sys.program_folder.clear();
        c = run(sys);
        EXPECT_EQ(c.reason, user_default);
        EXPECT_EQ(c.data_folder, user());
    }
}

// The user folder exists from the fixture's constructor and is empty, so choosing the program
// folder removes it. Tests that need it after such a run have to make it again.
TEST_F(Choose, EmptyUserFolderIsClearedAway) {
    Choice c = run(system(os_mac));
    EXPECT_EQ(c.reason, program_default);
    EXPECT_EQ(c.data_folder, program());
    EXPECT_FALSE(c.say);
    EXPECT_FALSE(exists(user())) << "the empty folder the platform made goes";
    EXPECT_EQ(c.notes[0], "data folder: " + program() +
                              ", the folder the app is in (the default: a userdata.txt beside it keeps everything "
                              "in the user data folder instead)");
}

// A roms folder in the user data folder doesn't move the choice away from the program folder. Its
// path is handed back in user_roms, and the note about it comes last, after the one naming the
// data folder.
TEST_F(Choose, UserRomsAreSearchedToo) {
    std::filesystem::create_directories(user() + "/roms");
    Choice c = run(system(os_windows));
    EXPECT_EQ(c.reason, program_default);
    EXPECT_EQ(c.user_roms, user() + "/roms");
    EXPECT_EQ(c.notes.back(),
              "  the user data folder's roms looked in too (read there) when this folder's has no set: " + user() +
                  "/roms");
}

TEST_F(Choose, EmptyUserFolderGivesHere) {
    System sys = system(os_other);
    // Stands for a platform that can't name a user folder; the current folder "." is then the last
    // resort, so the result isn't empty.
    sys.pref_path = [](std::string_view) { return std::string(); };
    Choice c = run(sys);
    EXPECT_EQ(c.data_folder, ".");
}

TEST_F(Choose, SystemDataEnvMakesItsFolder) {
    // Neither sys nor sys/data exists yet, so the whole chain of folders has to be made. The
    // trailing slash is dropped from the result.
    environment["VF4_SYSTEM_DATA"] = dir.file("sys/data/");
    EXPECT_EQ(user_folder(in, system(os_other)), dir.file("sys/data"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sys/data")));
}

TEST_F(Choose, NoRoomAndFailedCopyFallBack) {
    put(user() + "/settings.ini", "game = vf4\n");
    // The file to bring is just 11 bytes, yet 1000 free bytes are refused, so the check asks for
    // more room than the files' own size.
    free_bytes = 1000;
    Choice c = run(system(os_mac));
    EXPECT_EQ(c.reason, no_room);
    EXPECT_EQ(c.data_folder, user());
    EXPECT_TRUE(c.say);
    ASSERT_EQ(c.notes.size(), 2u);
    EXPECT_NE(c.notes[0].find("there isn't room beside the program to bring the user data folder's files"),
              std::string::npos);
    // A refused or failed run must leave nothing beside the program. A stray settings.ini there
    // would make the next start take the files as already brought.
    EXPECT_EQ(tree(program()), "");

    free_bytes = -1;  // unknown: no room check
    System sys = system(os_mac);
    // Files are copied under a temporary name and then renamed, so failing the rename stops the
    // last step. The hook sets errno itself because the note takes its error text from there.
    sys.rename = [](const std::string&, const std::string&) {
        errno = EXDEV;
        return false;
    };
    c = run(sys);
    EXPECT_EQ(c.reason, copy_failed);
    EXPECT_TRUE(c.brought.empty());
    ASSERT_EQ(c.notes.size(), 2u);
    EXPECT_NE(c.notes[0].find("couldn't be brought beside the program (the next start tries again)"),
              std::string::npos);
    // The temporary name carries the process id, so the expected text is built from getpid() of
    // this same process.
    EXPECT_EQ(c.notes[1], "  couldn't rename " + program() + "/settings.ini.copy-" + std::to_string(::getpid()) +
                              ": " + std::strerror(EXDEV));
    EXPECT_EQ(tree(program()), "");
}

// Two runs over the same folders stand for two starts. The first copies settings.ini beside the
// program and has something to say; the second finds it there, so brought files aren't announced
// again and the notice number is 0.
TEST_F(Choose, BroughtFilesAreSaidOnce) {
    put(user() + "/settings.ini", "game = vf4\n");
    Choice c = run(system(os_mac));
    EXPECT_EQ(c.reason, program_default);
    EXPECT_TRUE(c.say);
    EXPECT_EQ(c.brought, std::vector<std::string>{"settings.ini"});
    EXPECT_EQ(notice_text(c), 1026);
    c = run(system(os_mac));
    EXPECT_FALSE(c.say) << "the next start finds settings.ini and brings nothing";
    EXPECT_EQ(notice_text(c), 0);
}

// Pins the text helpers on their edge cases. join() adds a separator just when the folder lacks
// one and turns the slashes of the relative part into the given separator: C:\x and a/b give
// C:\x\a\b. path_form() gives the lower-case, forward-slash form that lets C:\program files match
// C:/Program Files.
TEST(DataFolderText, JoinPathFormAscii) {
    EXPECT_EQ(join("", "a/b", '/'), "a/b");
    EXPECT_EQ(join("/x/", "a/b", '/'), "/x/a/b");
    EXPECT_EQ(join("C:\\x", "a/b", '\\'), "C:\\x\\a\\b");
    EXPECT_EQ(join("C:\\x\\", "a", '\\'), "C:\\x\\a");
    EXPECT_EQ(path_form("C:\\Program Files\\"), "c:/program files");
    EXPECT_EQ(path_form("C:\\"), "c:/");
    EXPECT_EQ(path_form("/"), "/");
    // A root keeps one separator: "C:" alone would mean the current folder of that drive, and "/"
    // would become empty.
    EXPECT_EQ(without_trailing_separators("C:\\\\"), "C:\\");
    EXPECT_EQ(without_trailing_separators("///"), "/");
    EXPECT_TRUE(is_ascii(""));
    EXPECT_FALSE(is_ascii("caf\xc3\xa9"));
    EXPECT_EQ(reason_name(copy_failed), "copy_failed");
    // A number outside the known reasons gives an empty name instead of reading past the names.
    EXPECT_EQ(reason_name(12), "");
    // A null, empty or unknown platform name falls back to os_other.
    EXPECT_EQ(os_kind(nullptr), os_other);
    EXPECT_EQ(os_kind("windows"), os_windows);
    EXPECT_EQ(os_kind("mac"), os_mac);
    EXPECT_EQ(os_kind(""), os_other);
}

// Checks the records built for the running machine, where the fixture's are made up. Any kind can
// be asked for on any machine, and the positions tested are part of the expected order.
TEST(DataFolderSystem, RealRecordsByKind) {
    System mac = real_system(os_mac);
    EXPECT_EQ(mac.system_folders.front(), "/System");
    EXPECT_EQ(mac.exact_folders[1], "/Applications");
    System other = real_system(os_other);
    EXPECT_TRUE(other.system_folders.empty());
    EXPECT_EQ(other.path_limit, 0u);
    EXPECT_EQ(real_system(os_windows).path_limit, 200u);
    EXPECT_FALSE(other.program_folder.empty());
    // The program folder ends in a separator, the same form the fixture's system() gives.
    EXPECT_EQ(other.program_folder.back(), '/');
    EXPECT_GT(other.free_space(other.program_folder), 0);
    // A folder that can't be looked up gives -1, the value that skips the room check in
    // NoRoomAndFailedCopyFallBack.
    EXPECT_EQ(free_space("/no/such/folder"), -1);
}

// Pins the real list by count and position, where the fixture uses a shorter list of six. Adding
// or moving a file in front_end_inputs() means changing the numbers here too.
TEST(DataFolderSystem, FrontEndInputs) {
    Inputs in = front_end_inputs();
    EXPECT_EQ(in.app_name, "Quorvane");
    ASSERT_EQ(in.files.size(), 14u);
    EXPECT_EQ(in.files[3], "gamecontrollerdb.txt");
    EXPECT_EQ(in.files[4], "vf4evoct/eeprom.bin");
    EXPECT_EQ(in.files[13], "vf4/sram.bin");
}

}  // namespace
