// JSON numbers and the settings file under a locale whose decimal mark is a
// comma. The build makes de_DE.UTF-8 under QV_BINARY_DIR/locale when it can.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/json/json.h"
#include "app/settings/settings.h"
#include "app/settings/version_tags.h"
#include "tests/support/test_dir.h"

namespace {

class DecimalComma : public testing::Test {
protected:
    void SetUp() override {
        setenv("LOCPATH", QV_BINARY_DIR "/locale", 1);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_ALL, name))
                break;
        if (std::strcmp(std::localeconv()->decimal_point, ",") != 0)
            GTEST_SKIP() << "no locale with a decimal comma could be loaded";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
};

TEST_F(DecimalComma, JsonNumbersIgnoreTheLocale) {
    // The locale is really in force: the C conversion stops at the point.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0);
    const std::pair<const char*, double> cases[] = {{"1.5", 1.5}, {"-0.25e2", -25.0}, {".5", 0.5}, {"2", 2.0}};
    for (const auto& [text, want] : cases) {
        json::value v;
        ASSERT_TRUE(json::parse(text, v)) << text;
        EXPECT_EQ(v.number, want) << text;
    }
    json::value v;
    ASSERT_TRUE(json::parse("{\"a\":[1.25,3.5]}", v));
    EXPECT_EQ(v.member("a").items[1].number, 3.5);
    // A comma is no decimal mark in JSON: "1,5" is the number 1 and what follows.
    ASSERT_TRUE(json::parse("1,5", v));
    EXPECT_EQ(v.number, 1.0);
    EXPECT_FALSE(json::parse("[1,5,]", v));
}

TEST_F(DecimalComma, SettingsAndVersionsIgnoreTheLocale) {
    TestDir dir;
    Settings s;
    s.brightness = 120;
    s.update_checked = 1234567890123;
    s.window_x = -1234;
    s.window_w = 1920;
    s.window_h = 1080;
    s.online.rule_max_players = 12;
    std::string path = dir.file("settings.ini");
    ASSERT_TRUE(write_settings(s, path));
    std::string text = TestDir::read(path);
    EXPECT_NE(text.find("\nupdate_checked = 1234567890123\n"), std::string::npos);
    EXPECT_NE(text.find("\nwindow_x = -1234\n"), std::string::npos);
    EXPECT_NE(text.find("\nonline_room_rules = 0 0 0 12 1 0\n"), std::string::npos);
    Settings back;
    ASSERT_TRUE(read_settings(dir.str(), back));
    EXPECT_EQ(back.brightness, 120);
    EXPECT_EQ(back.update_checked, 1234567890123);
    EXPECT_EQ(back.window_x, -1234);
    version_parts a, b;
    ASSERT_TRUE(split_version_tags("v1.2.3-rc1", a));
    ASSERT_TRUE(split_version_tags("v1.2.3", b));
    EXPECT_EQ(compare_versions(a, b), -1);
}

}  // namespace
