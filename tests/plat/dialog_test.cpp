// The file dialog through stand-in chooser programs on PATH.
#include "plat/dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <condition_variable>
#include <mutex>
#include <optional>

#include "tests/support/test_dir.h"

namespace {

// PATH is replaced by the test's own empty folder for the life of the fixture, so the only
// choosers that can be found are the ones a test writes there.
class Dialog : public testing::Test {
protected:
    Dialog() {
        const char* p = std::getenv("PATH");
        // Copied into a string before setenv runs, as the pointer from getenv may not outlive a
        // change to the variable.
        old_path_ = p ? p : "";
        ::setenv("PATH", dir.str().c_str(), 1);
    }
    ~Dialog() override { ::setenv("PATH", old_path_.c_str(), 1); }

    // A chooser that notes its arguments, prints out and exits with code.
    void chooser(const std::string& name, const std::string& out, int code) {
        std::string path = dir.file(name);
        // The script writes its arguments one to a line into the file "args". Since out becomes a
        // printf format, a test passes "\\n" to get a backslash and an n, which printf turns into
        // the line break.
        TestDir::write(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir.file("args") +
                                 "'\nprintf '" + out + "'\nexit " + std::to_string(code) + "\n");
        ::chmod(path.c_str(), 0755);
    }
    // What the dialog reported: none for a failure.
    std::optional<std::vector<std::string>> show() {
        // These locals are captured by reference, so show() must not return before the callback
        // has run. The wait below holds it here, even if the callback comes on another thread.
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::optional<std::vector<std::string>> got;
        bool shown = plat::show_open_file_dialog({{"zip", "zip"}}, [&](const std::vector<std::string>* chosen) {
            std::lock_guard<std::mutex> lock(m);
            // A null list leaves got without a value, which is how a failure stays apart from a
            // cancel, whose list is there but empty.
            if (chosen)
                got = *chosen;
            done = true;
            cv.notify_all();
        });
        EXPECT_TRUE(shown);
        std::unique_lock<std::mutex> lock(m);
        // The predicate also covers a callback that ran before this wait began.
        cv.wait(lock, [&] { return done; });
        return got;
    }

    TestDir dir;
    std::string old_path_;
};

TEST_F(Dialog, NoChooser) {
    EXPECT_EQ(plat::dialog_program(), "");
    // With no program to run the call itself returns false, and the callback must not be called at
    // all.
    EXPECT_FALSE(plat::show_open_file_dialog({{"zip", "zip"}}, [](const std::vector<std::string>*) { FAIL(); }));
}

TEST_F(Dialog, ZenityAnswers) {
    chooser("zenity", "/r/my set.zip\\n", 0);
    EXPECT_EQ(plat::dialog_program(), dir.file("zenity"));
    EXPECT_EQ(show(), (std::vector<std::string>{"/r/my set.zip"}));
    EXPECT_EQ(TestDir::read(dir.file("args")), "--file-selection\n--file-filter=zip | *.zip\n");
    // Replaces the earlier script under the same name. Exit code 1 counts as a cancel and 5 as a
    // failure, though both print nothing.
    chooser("zenity", "", 1);
    EXPECT_EQ(show(), std::vector<std::string>{}) << "a cancel is an empty list";
    chooser("zenity", "", 5);
    EXPECT_EQ(show(), std::nullopt) << "a failure";
}

TEST_F(Dialog, KdialogWhenNoZenity) {
    chooser("kdialog", "/r/vf4.zip\\n", 0);
    EXPECT_EQ(show(), (std::vector<std::string>{"/r/vf4.zip"}));
    // kdialog gets a start folder and then the pattern before the name, the reverse of zenity's
    // filter order.
    EXPECT_EQ(TestDir::read(dir.file("args")), "--getopenfilename\n.\n*.zip|zip\n");
}

}  // namespace
