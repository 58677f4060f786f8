// The clamps and legacy rules of reading settings.ini, as a table.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/settings/settings.h"
#include "app/settings/version_tags.h"

namespace {

// One row is one whole settings text and the check that its finished Settings must pass. The text
// is a std::string because some rows join pieces at run time, and the name also ends up in the
// test's name.
struct RuleCase {
    const char* name;
    std::string text;
    std::function<void(const Settings&)> check;
};

// GoogleTest finds this by argument lookup and uses it to print the parameter. Without it a
// failure would show the row as raw bytes, since std::function has no printed form.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }


// Puts the text through the real reader without a file on disk. The reader takes pad_mapping apart
// from the map because repeated lines of that key are all kept, in order and with duplicates,
// while for a key like volume the later line replaces the earlier one.
Settings read_text(const std::string& text) {
    // fmemopen wants a non-const pointer, but the mode "r" means the buffer is only read. The
    // stream doesn't copy the text, which therefore has to outlive the fclose.
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(f, nullptr);
    Settings s;
    SettingsMap map = read_settings_lines(f, s.pad_mapping);
    std::fclose(f);
    // Runs once the whole text is in the map, so a rule between two keys, such as shape over
    // widescreen, can look at both.
    fill_settings(map, s);
    return s;
}

// The table below joins this into its rows while it is being built, and globals of one source file
// are built from top to bottom, so it has to stay above rule_cases.
const std::string url = std::string(release_site_prefix) + "quorvane/releases/tag/v1.0.1";

class SettingsRules : public testing::TestWithParam<RuleCase> {
protected:
    // Takes both variables out of the environment before each row, so that what is set in the
    // shell running the tests can't change a result. They stay unset for the rest of the process.
    void SetUp() override {
        unsetenv("OMBREL_GOVERNOR");
        unsetenv("VF4_LIGHTING");
    }
};

// Each row runs as a test of its own, so one bad rule doesn't hide the others and a single row can
// be picked with a filter.
TEST_P(SettingsRules, Reads) {
    GetParam().check(read_text(GetParam().text));
}

// Numbers are mostly pulled to the nearest limit, so scale 9 gives 6 and -3 gives 0, but a bad
// frame_limit (75 or 5000) becomes -1 instead. Where an old and a new key meet, the new one
// decides: widescreen = 0 alone gives shape 1, yet a shape line beats it even when its value is
// unknown, and then the result is 3. update_tag and update_url stand or fall together: if one is
// refused or absent, both come out empty.
const RuleCase rule_cases[] = {
    {"scale_blanks", " \tscale\t = \t3 \t\n", [](const Settings& s) { EXPECT_EQ(s.scale, 3); }},
    {"scale_too_big", "scale = 9\n", [](const Settings& s) { EXPECT_EQ(s.scale, 6); }},
    {"scale_not_number", "scale = big\n", [](const Settings& s) { EXPECT_EQ(s.scale, 0); }},
    {"scale_negative", "scale = -3\n", [](const Settings& s) { EXPECT_EQ(s.scale, 0); }},
    {"second_value_counts", "volume = 10\nvolume = 20\n", [](const Settings& s) { EXPECT_EQ(s.volume, 20); }},
    {"pad_mapping_both_kept", "pad_mapping = a\npad_mapping = b\npad_mapping = a\n",
     [](const Settings& s) { EXPECT_EQ(s.pad_mapping, (std::vector<std::string>{"a", "b", "a"})); }},
    {"shape_beats_widescreen", "shape = 16:9\nwidescreen = 0\n", [](const Settings& s) { EXPECT_EQ(s.shape, 3); }},
    {"widescreen_0_alone", "widescreen = 0\n", [](const Settings& s) { EXPECT_EQ(s.shape, 1); }},
    {"widescreen_1_alone", "widescreen = 1\n", [](const Settings& s) { EXPECT_EQ(s.shape, 3); }},
    {"shape_names", "shape = fit\n", [](const Settings& s) { EXPECT_EQ(s.shape, 0); }},
    {"shape_16_10", "shape = 16:10\n", [](const Settings& s) { EXPECT_EQ(s.shape, 2); }},
    {"shape_unknown_kept", "shape = 2\nwidescreen = 0\n", [](const Settings& s) { EXPECT_EQ(s.shape, 3); }},
    {"metal_1_alone", "metal = 1\n", [](const Settings& s) { EXPECT_EQ(s.renderer3d, 2); EXPECT_TRUE(s.metal); }},
    {"metal_0_alone", "metal = 0\n", [](const Settings& s) { EXPECT_EQ(s.renderer3d, 0); EXPECT_FALSE(s.metal); }},
    {"renderer3d_1_alone", "renderer3d = 1\n",
     [](const Settings& s) { EXPECT_EQ(s.renderer3d, 1); EXPECT_TRUE(s.metal); }},
    {"renderer3d_beats_metal", "metal = 1\nrenderer3d = 0\n",
     [](const Settings& s) { EXPECT_EQ(s.renderer3d, 0); EXPECT_FALSE(s.metal); }},
    {"frame_limit_75", "frame_limit = 75\n", [](const Settings& s) { EXPECT_EQ(s.frame_limit, -1); }},
    {"frame_limit_144", "frame_limit = 144\n", [](const Settings& s) { EXPECT_EQ(s.frame_limit, 144); }},
    {"frame_limit_0", "frame_limit = 0\n", [](const Settings& s) { EXPECT_EQ(s.frame_limit, 0); }},
    {"frame_limit_huge", "frame_limit = 5000\n", [](const Settings& s) { EXPECT_EQ(s.frame_limit, -1); }},
    {"window_too_narrow", "window_w = 50\nwindow_h = 400\n",
     [](const Settings& s) { EXPECT_EQ(s.window_w, 0); EXPECT_EQ(s.window_h, 0); }},
    {"window_too_low", "window_w = 640\nwindow_h = 47\n",
     [](const Settings& s) { EXPECT_EQ(s.window_w, 0); EXPECT_EQ(s.window_h, 0); }},
    {"window_place_without_size", "window_x = 5\nwindow_y = -7\nwindow_maximised = 2\t\n",
     [](const Settings& s) {
         // A place means nothing without a size, so all three are dropped here, although 2 would
         // otherwise count as a true flag.
         EXPECT_EQ(s.window_x, 0);
         EXPECT_EQ(s.window_y, 0);
         EXPECT_FALSE(s.window_maximised);
     }},
    {"window_kept", "window_w = 64\nwindow_h = 48\nwindow_x = -70000\nwindow_y = 70000\n",
     [](const Settings& s) {
         // The two rows above fail on one side each, 50 wide or 47 high, and lose both sides. 64
         // by 48 is still accepted. The place is treated differently from the size: -70000 is
         // pulled to -65535 and not thrown away.
         EXPECT_EQ(s.window_w, 64);
         EXPECT_EQ(s.window_h, 48);
         EXPECT_EQ(s.window_x, -65535);
         EXPECT_EQ(s.window_y, 65535);
     }},
    {"cabinet_players", "cabinet_players = -4\n", [](const Settings& s) { EXPECT_EQ(s.cabinet_players, 1); }},
    {"cabinet_players_many", "cabinet_players = 7\n", [](const Settings& s) { EXPECT_EQ(s.cabinet_players, 2); }},
    {"flags_any_number", "hud = 0\nvsync = 7\narcade = -1\nfullscreen = x\n",
     [](const Settings& s) {
         // A flag is true for a number other than zero, so 7 and -1 both switch it on. The x reads
         // as 0 and therefore gives false.
         EXPECT_FALSE(s.hud);
         EXPECT_TRUE(s.vsync);
         EXPECT_TRUE(s.arcade);
         EXPECT_FALSE(s.fullscreen);
     }},
    {"clamps",
     "brightness = 10\ngamma = 999\nantialiasing = 0\ncrt_colours = 6\nonline_profile = -7\ncustomize_stage = 64\n"
     "inf_energy = 4\ncheat_dural = 9\nwindow_scale = 17\nvolume = 101\n",
     [](const Settings& s) {
         // Each value in this row lies outside its range on one side, so each result is the limit
         // itself: 10 rises to 50, and 999 falls to 200.
         EXPECT_EQ(s.brightness, 50);
         EXPECT_EQ(s.gamma, 200);
         EXPECT_EQ(s.antialiasing, 1);
         EXPECT_EQ(s.crt_colours, 5);
         EXPECT_EQ(s.online_profile, -1);
         EXPECT_EQ(s.customize_stage, 63);
         EXPECT_EQ(s.inf_energy, 3);
         EXPECT_EQ(s.cheat_dural, 3);
         EXPECT_EQ(s.window_scale, 16);
         EXPECT_EQ(s.volume, 100);
     }},
    {"lobby_other_scheme", "online_lobby = ftp://lobby.example.com\n",
     [](const Settings& s) { EXPECT_EQ(s.online.lobby, ""); }},
    {"lobby_cut_to_200", "online_lobby = https://" + std::string(292, 'a') + "\n",
     [](const Settings& s) { EXPECT_EQ(s.online.lobby, "https://" + std::string(192, 'a')); }},
    {"lobby_http", "online_lobby = http://10.0.0.2:8080\n",
     [](const Settings& s) { EXPECT_EQ(s.online.lobby, "http://10.0.0.2:8080"); }},
    {"room_rules_five", "online_room_rules = 1 1 0 40 0\n",
     [](const Settings& s) {
         // Five numbers are enough, and the absent sixth leaves rule_change false. A first number
         // of 1 gives rule_side false, unlike the later flags, which are true for non-zero
         // numbers. The fourth number is a count, cut from 40 to 32.
         EXPECT_FALSE(s.online.rule_side);
         EXPECT_TRUE(s.online.rule_dural);
         EXPECT_FALSE(s.online.rule_custom);
         EXPECT_EQ(s.online.rule_max_players, 32);
         EXPECT_FALSE(s.online.rule_stage);
         EXPECT_FALSE(s.online.rule_change);
     }},
    {"room_rules_six", "online_room_rules = 1 0 1 -3 1 5\n",
     [](const Settings& s) {
         // With six numbers the last one sets rule_change, and 5 is as good as 1. A player count
         // of -3 is raised to 0.
         EXPECT_FALSE(s.online.rule_dural);
         EXPECT_TRUE(s.online.rule_custom);
         EXPECT_EQ(s.online.rule_max_players, 0);
         EXPECT_TRUE(s.online.rule_stage);
         EXPECT_TRUE(s.online.rule_change);
     }},
    {"room_rules_four", "online_room_rules = 1 1 1 8\n",
     [](const Settings& s) {
         // Four numbers are too few, so the line is ignored as a whole and the defaults remain:
         // rule_dural is false although the second number is 1, and the 8 never reaches
         // rule_max_players.
         EXPECT_FALSE(s.online.rule_dural);
         EXPECT_EQ(s.online.rule_max_players, 0);
         EXPECT_TRUE(s.online.rule_stage);
     }},
    {"online_names",
     "online_name = akira yuki the second\nonline_room_name =   kage's room: no 1 of many  \n"
     "online_address = [FE80::1]:7700/Path\n",
     [](const Settings& s) {
         // Names are put in upper case and cut, the player's after 10 characters and the room's
         // after 16. The colon is dropped before the cut, which is why the final 1 still fits. The
         // address goes to lower case and loses its slash.
         EXPECT_EQ(s.online.name, "AKIRA YUKI");
         EXPECT_EQ(s.online.room_name, "KAGE'S ROOM NO 1");  // the value is trimmed first
         EXPECT_EQ(s.online.address, "[fe80::1]:7700path");
     }},
    {"online_numbers",
     "online_delay = 11\nonline_port = 80\nonline_connection = 3\nonline_max_ping = 2000\n"
     "online_room_listed = -1\nonline_room_ranking = 5\nonline_rooms_show = 9\nonline_quick_listed = 0\n",
     [](const Settings& s) {
         // All but the last of these lie outside their ranges. Port 80 is raised to 1024, the
         // others go to the nearest limit: a delay of 11 becomes 10, and -1 for room_listed
         // becomes 0.
         EXPECT_EQ(s.online.input_delay, 10);
         EXPECT_EQ(s.online.udp_port, 1024);
         EXPECT_EQ(s.online.connection, 2);
         EXPECT_EQ(s.online.max_ping, 1000);
         EXPECT_EQ(s.online.room_listed, 0);
         EXPECT_EQ(s.online.rule_ranking, 2);
         EXPECT_EQ(s.online.rooms_filter, 2);
         EXPECT_FALSE(s.online.quick_listed);
     }},
    {"update_tag_without_url", "update_tag = v1.0.1\n",
     [](const Settings& s) { EXPECT_EQ(s.update_tag, ""); EXPECT_EQ(s.update_url, ""); }},
    {"update_tag_and_url", "update_tag = v1.0.1\nupdate_url = " + url + "\n",
     [](const Settings& s) { EXPECT_EQ(s.update_tag, "v1.0.1"); EXPECT_EQ(s.update_url, url); }},
    {"update_tag_not_release", "update_tag = v1.0.1-dirty\nupdate_url = " + url + "\n",
     [](const Settings& s) { EXPECT_EQ(s.update_tag, ""); EXPECT_EQ(s.update_url, ""); }},
    {"update_url_elsewhere", "update_tag = v1.0.1\nupdate_url = https://example.com/x/releases/tag/v1\n",
     [](const Settings& s) { EXPECT_EQ(s.update_tag, ""); EXPECT_EQ(s.update_url, ""); }},
    {"update_seen", "update_seen = v1.0.0-rc1\nupdate_checked = 1700000000\n",
     [](const Settings& s) { EXPECT_EQ(s.update_seen, "v1.0.0-rc1"); EXPECT_EQ(s.update_checked, 1700000000); }},
    {"update_seen_refused", "update_seen = soon\nupdate_checked = -5\n",
     [](const Settings& s) { EXPECT_EQ(s.update_seen, ""); EXPECT_EQ(s.update_checked, 0); }},
    {"update_checked_64_bit", "update_checked = 99999999999\n",
     [](const Settings& s) { EXPECT_EQ(s.update_checked, 99999999999); }},
    {"items_earned_0", "items_earned = 0\n", [](const Settings& s) { EXPECT_TRUE(s.all_items); }},
    {"items_earned_1", "items_earned = 1\n", [](const Settings& s) { EXPECT_FALSE(s.all_items); }},
    {"all_items_beats_items_earned", "all_items = 0\nitems_earned = 0\n",
     [](const Settings& s) { EXPECT_FALSE(s.all_items); }},
    {"zips", "zip_vf4evo = /a/vf4evo.zip\nzip_naomi2 = /a/naomi2.zip\n",
     [](const Settings& s) {
         // The map has a fixed set of five keys whatever the text says. A key without a line is
         // there with an empty path, so at() doesn't throw, and a line for an unknown name such as
         // naomi2 adds no entry.
         EXPECT_EQ(s.zips.size(), 5u);
         EXPECT_EQ(s.zips.at("vf4evo"), "/a/vf4evo.zip");
         EXPECT_EQ(s.zips.at("vf4"), "");
         EXPECT_EQ(s.zips.count("naomi2"), 0u);
     }},
    {"looks", "look_0 = 1 2 300 -4 5 16 7 8 3 9\nlook_15 = 1 2 3\nlook_16 = 1 1 1 1 1 1 1 1 1 1\n",
     [](const Settings& s) {
         // The ten numbers fall into groups with their own limits. The first four are held to
         // 0..255, so 300 gives 255 and -4 gives 0. In the next four 16 becomes 15, and the last
         // two, 3 and 9, become 2 and 3. Three numbers for look_15 leave it at its default.
         LegacyLook want{{1, 2, 255, 0}, {5, 15, 7, 8}, 2, 3};
         EXPECT_EQ(s.looks[0], want);
         EXPECT_EQ(s.looks[15], LegacyLook{});
     }},
    // Exactly ten numbers make a look; eleven make none.
    {"looks_eleven_numbers", "look_1 = 1 2 3 4 5 6 7 8 1 2 9\nlook_2 = 1 2 3 4 5 6 7 8 1 2\n",
     [](const Settings& s) {
         EXPECT_EQ(s.looks[1], LegacyLook{});
         EXPECT_EQ(s.looks[2], (LegacyLook{{1, 2, 3, 4}, {5, 6, 7, 8}, 1, 2}));
     }},
    {"controls_from_keys", "p2_key_up = W\np2_pad_up = dpup\np1_pad2_start = guide\np1_pad = 0300abcd\n",
     [](const Settings& s) {
         // Players count from 1 in the file and from 0 in the array, so p2 lands in controls[1].
         // The pad2 keys fill pads2, a second set of bindings beside pads.
         EXPECT_EQ(s.controls[1].keys[control_up], 26);
         EXPECT_EQ(s.controls[1].pads[control_up], 11);
         EXPECT_EQ(s.controls[0].pads2[control_start], 5);
         EXPECT_EQ(s.controls[0].pad, "0300abcd");
         // Lines for pads leave the keyboard alone: player one keeps the default keys because the
         // text names none for him.
         EXPECT_EQ(s.controls[0].keys, default_controls(0).keys);
     }},
};

// The row's name becomes the last part of the test's name. GoogleTest accepts only letters, digits
// and underscores there and wants each name once, so a new row needs a fresh name of that kind.
INSTANTIATE_TEST_SUITE_P(Table, SettingsRules, testing::ValuesIn(rule_cases),
                         [](const testing::TestParamInfo<RuleCase>& i) { return i.param.name; });

TEST(SettingsValues, TrimAndNumbers) {
    EXPECT_EQ(trim_value(" \t a b \t "), "a b");
    EXPECT_EQ(trim_value("\t\t"), "");
    // Only blanks and tabs are trimmed. A newline counts as text here.
    EXPECT_EQ(trim_value("\na\n"), "\na\n");
    // Reading starts after leading white space and ends at the first character that isn't a digit,
    // so "  -7x" is -7. A sign has to touch its digits, so "- 3" is 0. Numbers too big for 64 bits
    // stop at the limit, which on the negative side is -INT64_MAX and not INT64_MIN.
    const std::pair<const char*, std::int64_t> numbers[] = {
        {"42", 42}, {"  -7x", -7}, {"+3", 3}, {"x3", 0}, {"", 0}, {"- 3", 0}, {"\t\n12", 12},
        {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", -INT64_MAX}};
    for (const auto& [text, want] : numbers)
        EXPECT_EQ(settings_number(text), want) << text;
    // The return value says how many numbers were read, and only that many slots hold a result.
    // The array starts out unset, so the checks look at filled slots alone.
    std::int64_t n[4];
    EXPECT_EQ(settings_numbers("1 -2\t3", n, 4), 3);
    EXPECT_EQ(n[2], 3);
    // A comma ends the reading after the first number, but a minus sign in the next line's text
    // begins a new one, which makes "5-6" the two numbers 5 and -6.
    EXPECT_EQ(settings_numbers("1,2", n, 4), 1);
    EXPECT_EQ(settings_numbers("5-6", n, 4), 2);  // as "%d %d" reads it
    EXPECT_EQ(n[1], -6);
}

TEST(SettingsValues, NameCleaners) {
    EXPECT_EQ(clean_online_name("  jacky!?  "), "JACKY!?");
    // The two bytes of the accented letter and the underscore are dropped, and only then is the
    // name cut to ten characters, so it ends with F.
    EXPECT_EQ(clean_online_name("a\xc3\xa9_b-c.d e f g h"), "AB-C.D E F");
    // The apostrophe is dropped from a player's name but allowed in a room's name, as the next
    // check shows.
    EXPECT_EQ(clean_online_name("sarah'"), "SARAH");
    // Blanks are trimmed at the ends only. The three in the middle stay.
    EXPECT_EQ(online_menu::clean_room_name(" lau's   dojo "), "LAU'S   DOJO");
    EXPECT_EQ(online_menu::clean_room_name("abcdefghijklmnopqrstuvwxyz"), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(to_address_text("Host.Example.COM:7700"), "host.example.com:7700");
    // An address loses its inner blanks too, and the one below is cut to 64 characters.
    EXPECT_EQ(to_address_text(" a b "), "ab");
    EXPECT_EQ(to_address_text(std::string(70, 'a')), std::string(64, 'a'));
}

}  // namespace
