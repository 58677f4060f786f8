// The kept membership file, room2.txt: what entering takes from it, what
// the enter answer writes, and how it is written.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "online/rooms2/room2.h"
#include "tests/online/rooms2/room2_kit.h"

namespace {

using qvtest::Room2Online;

// mkdtemp writes the name it made into its argument, which is why the template is a local array
// and not a pointer to a literal. The name is copied into the returned string.
std::string temp_dir() {
    char t[] = "/tmp/qv_room2_XXXXXX";
    return ::mkdtemp(t) ? t : "";
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, and a read right after sees all of it.
void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Takes every character, the final newline included. A file that can't be opened reads as an empty
// string.
std::string read_text(const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// 32 hexadecimal digits in both cases, so the accepted rows also show that capitals pass in a key.
const std::string key32 = "0123456789abcdef0123456789ABCDEF";
const std::string owner32 = "fedcba9876543210fedcba9876543210";

// One line of the file and what entering makes of it: whether the membership is used, and the
// owner key the room then holds.
struct KeptCase {
    const char* name;
    std::string line;  // %NOW% is the wall clock now in ms
    bool used;
    std::string owner;
};

class KeptPlace : public testing::TestWithParam<KeptCase> {};

TEST_P(KeptPlace, EnterBody) {
    const KeptCase& c = GetParam();
    const std::string dir = temp_dir();
    const std::string path = dir + "/room2.txt";
    std::string line = c.line;
    char now[40];
    // Written without decimals or an exponent. Taken just before the room is made, so the line's
    // age is close to zero.
    std::snprintf(now, sizeof now, "%.0f", room2_wall_ms());
    // Ends because the digits put in never contain the mark; 5 is the length of %NOW%.
    for (std::size_t at; (at = line.find("%NOW%")) != std::string::npos;)
        line.replace(at, 5, now);
    write_text(path, line);
    Room2Online t("http://127.0.0.1:9", path);
    // The room's code is the one in the accepted lines, and the empty member id leaves it to the
    // file to supply one.
    t.member("").code = "ABCDEF";
    // member() fills in a key and marks the room as entered. Both are undone here, or the room
    // would look like a member already and the file would not be what decides.
    t.o.room2->mkey.clear();
    t.o.room2->enter_state = 0;
    const std::string body = t.o.room2_enter_body();
    // The body, the asked_back flag, the owner key and the log line have to agree, so a line can't
    // be half taken: a refused one leaves no owner key behind either.
    EXPECT_EQ(body.find("\"mid\":") != std::string::npos, c.used) << body;
    EXPECT_EQ(t.o.room2->asked_back, c.used);
    EXPECT_EQ(t.o.room2->owner_key, c.owner);
    EXPECT_EQ(t.logged("Rooms 2: a membership of this room from before (made "), c.used) << t.all();
    // Building the body reads the file but does not rewrite it, whether the line was used or
    // refused.
    EXPECT_EQ(read_text(path), line);  // left as it was
    // The file goes first, since rmdir removes only an empty directory.
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}

// Built with parentheses: braces would make a string of two characters, the one with code 64 and
// an e.
const std::string mid64(64, 'e');

// A line holds the room's code, the member id, the key, the owner key or "-" for none, and the
// time of writing in ms. Each refused row spoils one part of an accepted line: the code, the age,
// the key's length by one digit either way, a digit of the member id, or the two last fields left
// out.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPlace,
    testing::Values(KeptCase{"Fresh", "ABCDEF 0a1b " + key32 + " " + owner32 + " %NOW%\n", true, owner32},
                    KeptCase{"NoOwner", "ABCDEF 0a1b " + key32 + " - %NOW%\n", true, ""},
                    KeptCase{"AMemberIdOf64Digits", "ABCDEF " + mid64 + " " + key32 + " - %NOW%\n", true, ""},
                    KeptCase{"OtherRoom", "ABCDEG 0a1b " + key32 + " - %NOW%\n", false, ""},
                    KeptCase{"TwelveHoursOld", "ABCDEF 0a1b " + key32 + " - 1000\n", false, ""},
                    KeptCase{"KeyOf31Digits", "ABCDEF 0a1b " + key32.substr(1) + " - %NOW%\n", false, ""},
                    KeptCase{"KeyOf33Digits", "ABCDEF 0a1b " + key32 + "0 - %NOW%\n", false, ""},
                    KeptCase{"MemberIdNotHex", "ABCDEF 0a1x " + key32 + " - %NOW%\n", false, ""},
                    KeptCase{"Short", "ABCDEF 0a1b " + key32 + "\n", false, ""}),
    [](const testing::TestParamInfo<KeptCase>& i) { return std::string(i.param.name); });

// A line written far ahead of the clock (a negative age passes) says its
// age in whole minutes, however many there are.
TEST(KeptPlaceFile, ALineFromFarAheadSaysItsAge) {
    const std::string dir = temp_dir();
    const std::string path = dir + "/room2.txt";
    // The age is about -1.67e25 minutes, more than a 64-bit integer can hold, so it can't go
    // through one on its way to the log. Beside 1e30 the clock's own value is lost in the rounding
    // of a double.
    write_text(path, "ABCDEF 0a1b " + key32 + " - 1e30\n");
    Room2Online t("http://127.0.0.1:9", path);
    t.member("").code = "ABCDEF";
    t.o.room2->mkey.clear();
    t.o.room2->enter_state = 0;
    t.o.room2_enter_body();
    EXPECT_TRUE(t.o.room2->asked_back);
    // (now - 1e30) / 60000, truncated.
    EXPECT_TRUE(t.logged("(made -166666666666666")) << t.all();
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}

TEST(KeptPlaceFile, WrittenWholeForTheUserAloneAndOnlyOnChange) {
    const std::string dir = temp_dir();
    const std::string path = dir + "/room2.txt";
    // An older file readable by all: the new one is not.
    write_text(path, "old\n");
    ::chmod(path.c_str(), 0644);
    Room2Online t("http://127.0.0.1:9", path);
    // Has the longest member id used in these tests, 64 digits, so writing and reading back must
    // both carry it whole.
    Online::Room2& r = t.member(mid64);
    r.mkey = key32;
    t.o.room2_save_place();
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask leaves the permission bits and drops those for the file's type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string text = read_text(path);
    // rfind with position 0 can match only at the start, so this tests the beginning of the line
    // and leaves the time after it open.
    EXPECT_EQ(text.rfind("ABCDEF " + mid64 + " " + key32 + " - ", 0), 0u) << text;
    Room2Place back;
    // Read back through the program's own reader, so that the format written and the format
    // accepted can't drift apart.
    ASSERT_TRUE(room2_read_place(path, back));
    EXPECT_EQ(back.mid, mid64);
    EXPECT_EQ(back.owner, "-");
    // The time comes from the wall clock and not from the test's, so it is compared with a
    // minute's margin.
    EXPECT_NEAR(back.written_ms, room2_wall_ms(), 60000);
    // The same membership again writes nothing.
    write_text(path, "marker\n");
    // The marker survives although it differs from what would be written, so the choice to skip
    // rests on the membership last saved and not on what the file holds.
    t.o.room2_save_place();
    EXPECT_EQ(read_text(path), "marker\n");
    // The owner key is part of what is compared: a change in it alone is enough for a new write.
    r.owner_key = owner32;
    t.o.room2_save_place();
    EXPECT_NE(read_text(path).find(owner32), std::string::npos);
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}

// Has the signature of fwrite and reports that no item was written, as a full disk might.
std::size_t failing_write(const void*, std::size_t, std::size_t, std::FILE*) { return 0; }

TEST(KeptPlaceFile, AFailedWriteKeepsTheOldFile) {
    const std::string dir = temp_dir();
    const std::string path = dir + "/room2.txt";
    write_text(path, "ABCDEF 0a1b " + key32 + " - 5\n");
    SaveFileOps ops;
    ops.write = failing_write;
    // The new line differs in code, member id and time (6 against 5), so even a partly replaced
    // file would show below.
    EXPECT_FALSE(room2_write_place(path, "GHJKMN 0a1c " + key32 + " -", 6, ops));
    EXPECT_EQ(read_text(path), "ABCDEF 0a1b " + key32 + " - 5\n");
    std::remove(path.c_str());
    // Removing the directory succeeds only if it is empty, which makes this the check for a
    // leftover file.
    EXPECT_EQ(::rmdir(dir.c_str()), 0);  // no temporary left behind
}

}  // namespace
