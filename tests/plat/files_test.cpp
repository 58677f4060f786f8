/*
 * Runs the platform's file calls against real files in a temporary folder and checks both their
 * results and their refusals. The first test is one long sequence on a single tree: each step
 * relies on what the earlier ones created, moved or removed, so steps can't be reordered freely.
 * The second points XDG_DATA_HOME at the temporary folder and puts the variable back at the end.
 */
#include "plat/files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/test_dir.h"

namespace {

TEST(PlatFiles, Calls) {
    TestDir d;
    std::string deep = d.file("a/b/c");
    EXPECT_TRUE(plat::create_directory(deep));
    EXPECT_TRUE(plat::create_directory(deep)) << "an existing folder is success";
    EXPECT_EQ(plat::path_info(deep).type, plat::PathType::directory);
    TestDir::write(d.file("a/f"), "12345");
    plat::PathInfo f = plat::path_info(d.file("a/f"));
    EXPECT_EQ(f.type, plat::PathType::file);
    EXPECT_EQ(f.size, 5u);
    EXPECT_GT(f.modify_ns, 0);
    EXPECT_FALSE(plat::create_directory(d.file("a/f/g"))) << "a file in the way";
    EXPECT_EQ(plat::path_info(d.file("none")).type, plat::PathType::none);
    EXPECT_EQ(plat::path_info("/dev/null").type, plat::PathType::other);

    auto names = plat::enumerate_directory(d.file("a"));
    ASSERT_TRUE(names);
    // A directory is listed in no particular order, so the names are sorted before they are
    // compared.
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{"b", "f"}));
    EXPECT_FALSE(plat::enumerate_directory(d.file("none")));

    // a/b still holds c, so the removal must fail and leave the tree for the rename below.
    EXPECT_FALSE(plat::remove_path(d.file("a/b"))) << "only an empty folder goes";
    EXPECT_TRUE(plat::rename_path(d.file("a/f"), d.file("a/b/c/f")));
    std::string text;
    EXPECT_TRUE(plat::load_file(d.file("a/b/c/f"), text));
    EXPECT_EQ(text, "12345");
    EXPECT_FALSE(plat::load_file(d.file("a/f"), text));
    // text held "12345" from the load before, so this shows that a failed load empties the string.
    EXPECT_EQ(text, "");
    // The file goes first, because its folder can only be removed once it is empty.
    EXPECT_TRUE(plat::remove_path(d.file("a/b/c/f")));
    EXPECT_TRUE(plat::remove_path(deep));

    std::string base = plat::base_path();
    ASSERT_FALSE(base.empty());
    EXPECT_EQ(base.back(), '/');
    // The name is joined without a separator, which works only because the base path ends in a
    // slash. It also ties the test to a binary called plat_tests.
    EXPECT_TRUE(plat::is_file(base + "plat_tests"));
}

TEST(PlatFiles, PrefPathFollowsXdg) {
    TestDir d;
    std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    ::setenv("XDG_DATA_HOME", d.str().c_str(), 1);
    EXPECT_EQ(plat::pref_path("Quorvane"), d.str() + "/Quorvane/");
    EXPECT_TRUE(plat::is_directory(d.str() + "/Quorvane"));
    // An empty old value stands for a variable that wasn't set, so it is unset again.
    if (old.empty())
        ::unsetenv("XDG_DATA_HOME");
    else
        ::setenv("XDG_DATA_HOME", old.c_str(), 1);
}

}  // namespace
