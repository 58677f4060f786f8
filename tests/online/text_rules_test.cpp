#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/online.h"
#include "online/online_text.h"

namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(OnlineTextRules, CodesAreSixRoomCodeLetters) {
    for (const Case& c : std::vector<Case>{{"abc-def", "ABCDEF"},
                                           {"io01", ""},
                                           {"ABCDEFGH", "ABCDEF"},
                                           {" x y z 2 3 4 ", "XYZ234"},
                                           {"\xff\x80GHJKMN", "GHJKMN"}})
        EXPECT_EQ(normalise_code(c.in), c.out) << c.in;
    EXPECT_EQ(Online::normalise_code("abc-def"), "ABCDEF");
    EXPECT_FALSE(is_room_code("abcdef"));
    EXPECT_TRUE(is_room_code("ABCDEF"));
    EXPECT_FALSE(is_room_code("ABCDE"));
    EXPECT_FALSE(is_room_code("ABCDEI"));
}

TEST(OnlineTextRules, NamesCountTenBeforeTrimming) {
    for (const Case& c : std::vector<Case>{{"  bob smith jr!", "BOB SMIT"},
                                           {"****", ""},
                                           {"ann", "ANN"},
                                           {"abcdefghijkl", "ABCDEFGHIJ"},
                                           {"a\tb\nc", "ABC"},
                                           {"   ", ""}})
        EXPECT_EQ(normalise_player_name(c.in), c.out) << c.in;

    Online o;
    o.profile_name = "  ann lee";
    EXPECT_EQ(player_name_or_default(o, "***"), "ANN LEE");
    EXPECT_EQ(player_name_or_default(o, "bob*"), "bob*");  // as typed
    o.profile_name.clear();
    EXPECT_EQ(player_name_or_default(o, ""), "");
}

TEST(OnlineTextRules, ShownCodesAndCountries) {
    Online o;
    for (const Case& c : std::vector<Case>{{"", ""}, {"ABCDE", ""}, {"ABCDEF", "ABC-DEF"}, {"ABCDEFG", ""}}) {
        o.room_code = c.in;
        o.watch_code = c.in;
        EXPECT_EQ(o.room_code_text(), c.out) << c.in;
        EXPECT_EQ(o.watch_code_text(), c.out) << c.in;
    }
    for (const Case& c : std::vector<Case>{{"us", ""}, {"USA", ""}, {"U1", ""}, {"US", "US"}, {"", ""}, {"\xc3\x9c" "S", ""}})
        EXPECT_EQ(Online::country_code(c.in), c.out) << c.in;
}

TEST(OnlineTextRules, TokensAndIds) {
    struct T {
        std::string text;
        std::size_t length;
        bool ok;
    };
    for (const T& t : std::vector<T>{{"", 0, false},
                                     {"0aF9", 0, true},
                                     {"0aF9", 4, true},
                                     {"0aF9", 5, false},
                                     {"0aG9", 0, false},
                                     {std::string(64, 'a'), 0, true},
                                     {std::string(65, 'a'), 0, false},
                                     {std::string(65, 'a'), 65, false}})
        EXPECT_EQ(is_token(t.text, t.length), t.ok) << t.text << " " << t.length;
    EXPECT_EQ(hex_id(0), "0000000000000000");
    EXPECT_EQ(hex_id(0xDEADBEEF12ull), "000000deadbeef12");
}

TEST(OnlineTextRules, RedactedAddresses) {
    for (const Case& c : std::vector<Case>{
             {"1.2.3", "1.2.3"},
             {"1.2.3.4.5", "1.2.3.4.5"},
             {"v1.2.3.4", "v1.2.3.x"},
             {"192.168.1.23:7700", "192.168.1.x:7700"},
             {"to 10.0.0.5 and 999.300.1.1", "to 10.0.0.x and 999.300.1.x"},
             {"1.2.3.4.", "1.2.3.4."},
             {"1.2.3.1234", "1.2.3.1234"},
             {"x1.2.3.4", "x1.2.3.x"},
             {".1.2.3.4", ".1.2.3.4"},
             {"[2001:db8:5646:a:b:c:d:1]:7", "[2001:db8:...]:7"},
             {"[::1]", "[::...]"},
             {"[ab]", "[ab]"},
             {"[abc]", "[:...]"},
             {"[1::2]b", "[1::...]b"},
             {"[zz::1]", "[zz::1]"},
             {"[::1", "[::1"},
         })
        EXPECT_EQ(redact_addresses(c.in), c.out) << c.in;
}

TEST(OnlineTextRules, HiddenAddressesAndLists) {
    for (const Case& c : std::vector<Case>{{"", "none"},
                                           {"203.0.113.45:7700", "203.0.113.x:7700"},
                                           {"[2001:db8:1:2::5]:7", "[2001:db8:...]:7"},
                                           {"[::1]:7", "[::1...]:7"},
                                           {"1.2.3.4", "1.2.3.4"},
                                           {"relay", "relay"},
                                           // No control byte reaches the log.
                                           {"192.16.81.20\r\nUp0", "192.16.81.20Up0"},
                                           {"203.0.113.45:7700\n", "203.0.113.x:7700"},
                                           {"[::1]\t:7", "[::1...]:7"},
                                           {"\n\x7f", "none"}})
        EXPECT_EQ(hide_address(c.in), c.out) << c.in;
    EXPECT_EQ(join_comma({}), "none");
    EXPECT_EQ(join_comma({"1.2.3.4:5", "[2001:db8:1:2::5]:7"}), "1.2.3.x:5, [2001:db8:...]:7");
    EXPECT_EQ(join_comma({""}), "none");
}

TEST(OnlineTextRules, EachObjectLogsThroughItsOwnSink) {
    Online a, b;
    std::vector<std::string> got_a, got_b;
    a.log_sink = [&](const std::string& l) { got_a.push_back(l); };
    b.log_sink = [&](const std::string& l) { got_b.push_back(l); };
    a.online_log("peer at 10.1.2.3:7700");
    b.log_direct("quitting: online stopped 10.1.2.3");
    EXPECT_EQ(got_a, std::vector<std::string>{"online: peer at 10.1.2.x:7700"});
    EXPECT_EQ(got_b, std::vector<std::string>{"quitting: online stopped 10.1.2.3"});
}

}  // namespace
