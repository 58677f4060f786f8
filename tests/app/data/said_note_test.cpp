// data_folder.txt: the fallback notice said once, remembered by reason.
#include <gtest/gtest.h>

#include "app/data/data_folder.h"
#include "app/texts.h"
#include "tests/app/data/data_fixture.h"

using namespace data_folder;

namespace {

// Each fallback() call makes a new Choice and runs choose() again, much as another start would, so
// a later call learns of an earlier notice through the note file.
class SaidNote : public DataFolders {
protected:
    std::string note() const { return user() + "/data_folder.txt"; }
    // A mac program under a system folder: reason system_folder.
    Choice fallback() {
        // The program's folder /usr/local/vf4/ lies under /usr, which is what makes choose()
        // settle on system_folder.
        System sys = system(os_mac, "/usr/local/vf4/");
        sys.system_folders = {"/usr"};
        Choice c;
        choose(c, in, sys);
        return c;
    }
};

TEST_F(SaidNote, WrittenWholeAndReadBack) {
    Choice c = fallback();
    ASSERT_EQ(c.reason, system_folder);
    EXPECT_TRUE(c.say);
    std::vector<std::pair<std::string, double>> toasts;
    say_notice(c, [&](const std::string& text, double seconds) { toasts.emplace_back(text, seconds); });
    // say_notice clears the flag in the caller's own Choice.
    EXPECT_FALSE(c.say);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, "Settings and saves are kept in your user data folder: the game is in a system folder.");
    EXPECT_EQ(toasts[0].second, 12);
    EXPECT_EQ(get(note()),
              "# Where the game keeps its data: the note on screen about it, said once (remove this file to see it "
              "again)\nsaid = system_folder\n");
    // The listing puts a space after each name, so a leftover temporary would show as a second
    // name.
    EXPECT_EQ(tree(user()), "data_folder.txt ") << "no temporary left";
    EXPECT_FALSE(fallback().say);
}

TEST_F(SaidNote, Matching) {
    struct Case {
        const char* name;
        std::string text;
        std::int32_t reason;
        bool said;
    };
    // A match needs the whole line with its newline, so a note cut off before it counts as not
    // said. Other lines are ignored, and a note for one reason doesn't silence another.
    const Case cases[] = {
        {"no_final_newline", "# x\nsaid = no_room", no_room, false},
        {"line_among_others", "junk\nsaid = system_folder\nmore", system_folder, true},
        {"another_reason", "said = no_room\n", system_folder, false},
        {"exact_bytes", "said = no_room\n", no_room, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(note(), c.text);
        EXPECT_EQ(said_before(user(), c.reason), c.said);
    }
    std::filesystem::remove(note());
    EXPECT_FALSE(said_before(user(), no_room));
}

TEST_F(SaidNote, OnlyFallbacksAreRecorded) {
    Choice c;
    c.data_folder = user();
    for (std::int32_t reason : {env, program_default, user_default}) {
        c.reason = reason;
        write_said_note(c);
    }
    EXPECT_FALSE(exists(note()));
    // This reason is a fallback, but with an empty data folder no note is written.
    c.reason = copy_failed;
    c.data_folder.clear();
    write_said_note(c);
    EXPECT_FALSE(exists(note()));
    // Brought files are told but never recorded.
    c.reason = program_default;
    // Set again after the clear above, so that the absent note is down to the reason and not to an
    // empty path.
    c.data_folder = user();
    c.brought = {"settings.ini"};
    c.say = true;
    std::string told;
    say_notice(c, [&](const std::string& text, double) { told = text; });
    // 45 is the length of the expected beginning; the two have to change together.
    EXPECT_EQ(told.substr(0, 45), "Settings and saves are now kept in the game's");
    EXPECT_FALSE(exists(note()));
}

TEST_F(SaidNote, HereWhenTheUserFolderIsEmpty) {
    std::filesystem::path old = std::filesystem::current_path();
    // The current folder is shared by the whole process. The checks before it is put back are
    // EXPECTs, which carry on after a failure, so the restore is still reached.
    std::filesystem::current_path(user());
    Choice c;
    c.reason = not_writable;
    c.data_folder = ".";
    write_said_note(c);
    EXPECT_TRUE(said_before(".", not_writable));
    std::filesystem::current_path(old);
    // Looks through the user folder's full path, proving that "." was resolved against the current
    // folder.
    EXPECT_TRUE(exists(note()));
}

}  // namespace
