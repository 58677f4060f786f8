// The menu layer of a run whose menu documents cannot be found (the test
// program lives where no assets folder is beside it, and runs in a fresh
// folder): the data-folder notice, its note and the release check's answer
// are handled all the same. The release answer is a local file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/data/data_folder.h"
#include "app/frontend/frontend_menu.h"
#include "app/settings/settings.h"
#include "tests/support/test_dir.h"

namespace {

TEST(MenulessRun, TheNoticeAndTheReleaseAnswerDoNotWaitForTheMenus) {
    TestDir dir;
    const std::string before = std::filesystem::current_path().string();
    ASSERT_EQ(::chdir(dir.str().c_str()), 0);
    TestDir::write(dir.file("answer.json"),
                   R"({"tag_name": "v999.0.0", "html_url": "https://github.com/ombrel/quorvane/releases/tag/v999.0.0"})");
    ::setenv("VF4_UPDATE_URL", dir.file("answer.json").c_str(), 1);
    ::unsetenv("OMBREL_HIDDEN");

    Settings s;
    s.update_check = 1;  // the answer is read from the file above
    s.update_tag = "v0.0.1";
    s.update_url = "https://github.com/ombrel/quorvane/releases/tag/v0.0.1";
    bool changed = false;
    frontend::MenuLayer layer;
    testing::internal::CaptureStderr();
    layer.start(s, false, changed);
    data_folder::Choice choice;
    choice.reason = data_folder::system_folder;
    choice.data_folder = dir.str();
    choice.say = true;
    layer.quit();  // waits for the answer, which a local file gives at once
    changed = false;
    layer.each_pass(s, choice, changed);
    const std::string log = testing::internal::GetCapturedStderr();
    ::unsetenv("VF4_UPDATE_URL");
    ASSERT_EQ(::chdir(before.c_str()), 0);

    ASSERT_NE(log.find("menus: couldn't load"), std::string::npos) << log;
    EXPECT_FALSE(choice.say);
    EXPECT_NE(log.find("the notice: "), std::string::npos) << log;
    EXPECT_NE(TestDir::read(dir.file("data_folder.txt")).find("said = system_folder\n"), std::string::npos);
    // The answer replaces the remembered release (a build without a release
    // version forgets it, a release build takes the newer one).
    EXPECT_TRUE(changed);
    EXPECT_NE(s.update_tag, "v0.0.1");
    EXPECT_NE(log.find("updates: "), std::string::npos) << log;
}

}  // namespace
