/*
 * Checks how key codes and pad buttons turn into names and back, and how a player's whole block of
 * settings lines is written and read. One helper captures what write_controls prints and another
 * turns that text into the map read_controls takes, so a round trip needs no settings file.
 * read_controls works on top of a Controls that is already filled, so the tests start from
 * default_controls. Key 0 and button -1 stand for nothing bound.
 */
#include "app/settings/controls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string block(const Controls& c, int player) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&data, &size);
    write_controls(c, f, player);
    // The stream has to be closed before data and size are used, since open_memstream brings them
    // up to date only on a flush or close. The buffer then belongs to the caller, hence the free.
    std::fclose(f);
    std::string out(data, size);
    std::free(data);
    return out;
}

// Expects text as write_controls prints it: every line holds " = " and ends in a newline. In
// "p1_pad = auto" the separator is at 6, so the value starts at 9. A repeated key keeps its last
// value.
SettingsMap lines_to_map(const std::string& text) {
    SettingsMap map;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        std::size_t eq = line.find(" = ");
        map[line.substr(0, eq)] = line.substr(eq + 3);
        start = end + 1;
    }
    return map;
}

TEST(Controls, KeyNames) {
    // A code without a name is written as '#' and its number, and so is one outside the table,
    // such as -3 or 600.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "none"}, {4, "A"}, {29, "Z"}, {30, "1"}, {82, "Up"}, {225, "Left Shift"}, {49, "\\"},
        {300, "#300"}, {511, "#511"}, {1, "#1"}, {-3, "#-3"}, {600, "#600"},
    };
    for (const auto& [code, name] : cases)
        EXPECT_EQ(key_name(code), name) << code;
}

TEST(Controls, KeysFromNames) {
    // Letter case does not matter for key names. After '#' the leading digits count, so "#12x" is
    // 12, and "#999" is brought down to 511, the highest code. Whatever is not recognised gives 0,
    // the same as "none".
    const std::pair<const char*, std::int32_t> cases[] = {
        {"none", 0},   {"Up", 82},   {"up", 82},     {"LEFT SHIFT", 225}, {"Return", 40}, {"#300", 300},
        {"#999", 511}, {"#0", 0},    {"#12x", 12},   {"#x", 0},           {"#", 50} /* SDL: non-US hash */, {"", 0},
        {"Banana", 0}, {"None", 0},  {"Keypad 5", 93},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(key_from_name(name), code) << name;
}

// Every key reads back as itself, except a second scancode that SDL gives
// the same name as an earlier one.
TEST(Controls, EveryKeyRoundTrips) {
    int same_name = 0;
    for (std::int32_t code = 0; code < 512; ++code) {
        std::int32_t back = key_from_name(key_name(code));
        if (back != code) {
            ++same_name;
            EXPECT_EQ(key_name(back), key_name(code)) << code;
        }
    }
    EXPECT_LE(same_name, 1);
}

TEST(Controls, PadButtons) {
    // The two trigger names have to match exactly, while the other button names ignore case:
    // "LEFTTRIGGER" gives -1 but "LeftShoulder" gives 9.
    const std::pair<const char*, std::int32_t> from_names[] = {
        {"lefttrigger", 100}, {"righttrigger", 101}, {"none", -1},  {"a", 0},         {"b", 1},
        {"x", 2},             {"back", 4},           {"start", 6},  {"leftshoulder", 9}, {"LeftShoulder", 9},
        {"touchpad", 20},     {"", -1},              {"trigger", -1}, {"LEFTTRIGGER", -1},
    };
    for (const auto& [name, button] : from_names)
        EXPECT_EQ(pad_button_from_name(name), button) << name;
    // 20 is the last named button, so 21 already comes out as "none", as do 55 and -7.
    const std::pair<std::int32_t, const char*> to_names[] = {
        {100, "lefttrigger"}, {101, "righttrigger"}, {-1, "none"}, {0, "a"}, {10, "rightshoulder"},
        {21, "none"},         {55, "none"},          {-7, "none"},
    };
    for (const auto& [button, name] : to_names)
        EXPECT_EQ(pad_button_name(button), name) << button;
}

TEST(Controls, DefaultBlockOfPlayerOne) {
    // The full text is compared, so the order of the lines counts too. The four directions have
    // key lines but no button lines.
    EXPECT_EQ(block(default_controls(0), 0),
              "p1_pad = auto\n"
              "p1_key_up = Up\np1_key_down = Down\np1_key_left = Left\np1_key_right = Right\n"
              "p1_key_guard = Z\np1_key_punch = X\np1_key_kick = C\n"
              "p1_key_guard_punch = none\np1_key_punch_kick = none\np1_key_guard_kick = none\n"
              "p1_key_all_three = none\np1_key_start = 1\np1_key_coin = 5\np1_key_menu = none\n"
              "p1_pad_guard = x\np1_pad_punch = a\np1_pad_kick = b\np1_pad_guard_punch = lefttrigger\n"
              "p1_pad_punch_kick = rightshoulder\np1_pad_guard_kick = leftshoulder\n"
              "p1_pad_all_three = righttrigger\np1_pad_start = start\np1_pad_coin = none\np1_pad_menu = back\n");
}

TEST(Controls, SecondKeysAndButtonsOnlyWhenSet) {
    Controls c = default_controls(1);
    c.keys2[control_coin] = 0;
    c.pads2[control_guard] = -1;
    c.keys2[control_right] = 7;
    c.pads2[control_all_three] = 101;
    c.pads2[control_up] = 11;  // directions carry no button lines
    std::string text = block(c, 1);
    EXPECT_EQ(text.find("key2_coin"), std::string::npos);
    EXPECT_EQ(text.find("pad2_guard"), std::string::npos);
    EXPECT_EQ(text.find("pad2_up"), std::string::npos);
    // Matching both lines as one piece shows that nothing is written between them: second keys
    // come before second buttons, and unset ones leave no line.
    EXPECT_NE(text.find("\np2_key2_right = D\np2_pad2_all_three = righttrigger\n"), std::string::npos);
}

TEST(Controls, ReadsWhatItWrites) {
    Controls c = default_controls(0);
    // An emptied binding is written as "none", so on reading it replaces the default instead of
    // leaving it in place.
    c.keys[control_punch] = 0;
    c.pads[control_kick] = -1;
    c.keys2[control_menu] = 300;
    c.pads2[control_coin] = 15;
    c.pad = "Pad X";
    for (int player : {0, 1}) {
        Controls back = default_controls(player);
        // The same controls are written under either player's prefix and read over that player's
        // own defaults, so a line that went missing would show wherever those differ from c.
        read_controls(lines_to_map(block(c, player)), back, player);
        EXPECT_EQ(back, c) << player;
    }
}

// A button given by hand to a direction is read, and gone after the next write.
TEST(Controls, DirectionButtonsReadButNotWritten) {
    SettingsMap map{{"p1_pad_up", "dpup"}, {"p1_pad2_left", "dpleft"}, {"p2_pad_down", "none"}};
    Controls c = default_controls(0);
    read_controls(map, c, 0);
    EXPECT_EQ(c.pads[control_up], 11);
    EXPECT_EQ(c.pads2[control_left], 13);
    std::string text = block(c, 0);
    EXPECT_EQ(text.find("pad_up"), std::string::npos);
    EXPECT_EQ(text.find("pad2_left"), std::string::npos);
    Controls p2 = default_controls(1);
    read_controls(map, p2, 1);
    EXPECT_EQ(p2.pads[control_down], -1);
}

TEST(Controls, AbsentKeysKeepTheDefaults) {
    Controls c = default_controls(1);
    // The line belongs to the first player, and reading for player 1 looks only at names starting
    // with p2.
    read_controls(SettingsMap{{"p1_key_up", "W"}}, c, 1);
    EXPECT_EQ(c, default_controls(1));
}

}  // namespace
