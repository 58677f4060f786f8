// settings.ini read and written as a whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "app/version.h"
#include "app/settings/version_tags.h"
#include "tests/support/test_dir.h"

namespace {

// Gives each test a directory of its own and two shortcuts: read_text for the way in through
// settings.ini and write_text for the way out. The tests state file texts and Settings records and
// compare one with the other.
class SettingsFile : public testing::Test {
protected:
    void SetUp() override {
        // Both variables override what the file says, so a value inherited from the shell would
        // change the results of read_settings.
        unsetenv("OMBREL_GOVERNOR");
        unsetenv("VF4_LIGHTING");
    }

    // Reads over a default record, so whatever the text leaves out keeps its default. The checks
    // are EXPECT because ASSERT cannot be used in a function that returns a value.
    Settings read_text(const std::string& text) {
        TestDir::write(dir.file("settings.ini"), text);
        Settings s;
        EXPECT_TRUE(read_settings(dir.str(), s));
        return s;
    }
    // Writes to out.ini, so the settings.ini that read_text left stays as it was.
    std::string write_text(const Settings& s) {
        std::string path = dir.file("out.ini");
        EXPECT_TRUE(write_settings(s, path));
        return TestDir::read(path);
    }

    TestDir dir;
};

// Built from release_site_prefix, so the record and the expected file follow that constant
// together.
std::string release_url() { return std::string(release_site_prefix) + "quorvane/releases/tag/v1.0.1"; }

// A record with every field away from its default, so every row is written.
Settings full_settings() {
    Settings s;
    s.game = "vf4tuned";
    s.language = "ja";
    s.arcade = true;
    s.shape = shape_21_9;
    s.scale = 5;
    s.fullscreen = s.show_fps = true;
    s.volume = 80;
    s.roms = "/home/me/roms";
    s.cabinet_players = 1;
    s.card_panels = false;
    s.card_style = 2;
    s.card_text = 1;
    s.challenge_text = 0;
    s.vs_rounds_3 = s.inf_time = true;
    s.inf_energy = 2;
    s.no_card_p1 = s.no_card_p2 = true;
    s.online_profile = 5;
    s.vsync = s.hud = false;
    s.screen_filter = 2;
    s.crt_colours = 3;
    s.brightness = 120;
    s.gamma = 80;
    // The bare index creates an empty entry for each known set. Reading a file leaves the same
    // entries behind, and comparing the records would fail without them.
    for (const char* set : settings_game_sets)
        s.zips[set];
    // Assigned in the opposite order to the file's rows, where zip_vf4 comes first.
    s.zips["vf4evoct"] = "/z/vf4evoct.zip";
    s.zips["vf4"] = "/z/vf4.zip";
    OnlineSettings& o = s.online;
    o.first_start = o.first_start_online = false;
    o.name = "AKIRA 2";
    o.input_delay = 3;
    o.connection = 2;
    o.udp_port = 7800;
    o.address = "192.168.1.9:7700";
    o.lobby = "https://lobby.example.com/v2";
    o.hide_ip = true;
    o.max_ping = 150;
    o.room_name = "KAGE'S ROOM";
    o.room_listed = 1;
    o.rooms_filter = 2;
    o.quick_listed = false;
    // The rules share the single row online_room_rules. Its fourth number is rule_max_players and
    // its fifth is rule_stage, the only one that is 1 by default, so this record gives "0 1 1 8 0
    // 1".
    o.rule_dural = o.rule_custom = o.rule_change = true;
    o.rule_stage = false;
    o.rule_max_players = 8;
    o.rule_ranking = 1;
    s.update_check = false;
    s.update_checked = 1767225600;
    s.update_tag = "v1.0.1";
    s.update_url = release_url();
    s.update_seen = "v1.0.0";
    s.cheat_dural = 2;
    s.red_face = false;
    s.detail_low = true;
    s.gpu_lighting = false;
    s.upscale_sharp = true;
    s.customize_stage = 12;
    s.all_items = true;
    s.log = false;
    s.window_scale = 3;
    s.frame_limit = 144;
    s.antialiasing = 2;
    s.window_w = 1280;
    s.window_h = 720;
    s.window_x = -10;
    s.window_y = 40;
    s.window_maximised = true;
    s.music_volume = 70;
    s.effects_volume = 60;
    s.smooth_motion = false;
    s.lower_busy = s.timings = true;
    s.renderer3d = 1;
    s.graphics = 1;
    // Written with a second row naming the running build. Without a matching one, the next read
    // would forget the failure.
    s.gpu_3d_failed = "pipeline";
    s.fullscreen_window = s.fullscreen_exclusive = s.soft_highlights = true;
    s.pad_mapping = {"03000000,Pad One,a:b0,b:b1", "03000001,Pad Two,a:b1"};
    // Only the first player's controls are changed; the second player's lines in the expected file
    // are the default block.
    Controls& c = s.controls[0];
    c.pad = "Xbox Series";
    // Code 300 has no key name, so the file shows it as "#300".
    c.keys[control_menu] = 300;
    c.keys2[control_guard] = 225;
    // The same key as the first binding for up, and still written: a second key is left out only
    // when it is unset.
    c.keys2[control_up] = 82;
    c.pads2[control_kick] = 3;
    c.pads2[control_menu] = pad_left_trigger;
    return s;
}

// Shared by the full file and the defaults test. It has no key2 or pad2 lines, since those appear
// only for second bindings that are set.
const char* const p2_default_block =
    "p2_pad = auto\n"
    "p2_key_up = I\np2_key_down = K\np2_key_left = J\np2_key_right = L\n"
    "p2_key_guard = B\np2_key_punch = N\np2_key_kick = M\n"
    "p2_key_guard_punch = none\np2_key_punch_kick = none\np2_key_guard_kick = none\np2_key_all_three = none\n"
    "p2_key_start = 2\np2_key_coin = 6\np2_key_menu = none\n"
    "p2_pad_guard = x\np2_pad_punch = a\np2_pad_kick = b\np2_pad_guard_punch = lefttrigger\n"
    "p2_pad_punch_kick = rightshoulder\np2_pad_guard_kick = leftshoulder\np2_pad_all_three = righttrigger\n"
    "p2_pad_start = start\np2_pad_coin = none\np2_pad_menu = back\n";

// The whole file, row by row in the fixed order.
std::string full_file() {
    // Joined at run time because the release address and the build identity are not literals. A
    // new row in the writer needs its line here at the same position, and a value in full_settings
    // that makes it appear.
    return std::string("# Quorvane's settings: the menus write them\n"
                       "game = vf4tuned\nlanguage = ja\narcade = 1\n"
                       "shape = 21:9\n"
                       "scale = 5\n"
                       "metal = 1\nfullscreen = 1\nshow_fps = 1\nvolume = 80\nroms = /home/me/roms\n"
                       "cabinet_players = 1\ncard_panels = 0\ncard_style = 2\ncard_text = 1\nchallenge_text = 0\n"
                       "vs_rounds_3 = 1\ninf_time = 1\n"
                       "inf_energy = 2\n"
                       "no_card_p1 = 1\nno_card_p2 = 1\n"
                       "online_profile = 5\n"
                       "vsync = 0\nhud = 0\nscreen_filter = 2\ncrt_colours = 3\nbrightness = 120\ngamma = 80\n"
                       "zip_vf4 = /z/vf4.zip\nzip_vf4evoct = /z/vf4evoct.zip\n"
                       "online_name = AKIRA 2\nonline_delay = 3\nonline_connection = 2\nonline_port = 7800\n"
                       "online_address = 192.168.1.9:7700\nonline_lobby = https://lobby.example.com/v2\n"
                       "online_hide_ip = 1\nonline_max_ping = 150\n"
                       "online_room_name = KAGE'S ROOM\n"
                       "online_room_listed = 1\nonline_rooms_show = 2\nonline_quick_listed = 0\n"
                       "online_room_rules = 0 1 1 8 0 1\n"
                       "online_room_ranking = 1\nupdate_check = 0\nupdate_checked = 1767225600\n"
                       "update_tag = v1.0.1\nupdate_url = ") +
           release_url() +
           "\n"
           "update_seen = v1.0.0\n"
           "cheat_dural = 2\n"
           "red_face = 0\ndetail_low = 1\ngpu_lighting = 0\nupscale_sharp = 1\ncustomize_stage = 12\n"
           "all_items = 1\nlog = 0\nwindow_scale = 3\nframe_limit = 144\nantialiasing = 2\n"
           "window_w = 1280\nwindow_h = 720\nwindow_x = -10\nwindow_y = 40\nwindow_maximised = 1\n"
           "music_volume = 70\neffects_volume = 60\nsmooth_motion = 0\nlower_busy = 1\ntimings = 1\n"
           "renderer3d = 1\n"
           "graphics = 1\n"
           "gpu_3d_failed = pipeline\ngpu_3d_failed_build = " +
           build_identity() +
           "\n"
           "fullscreen_window = 1\nfullscreen_exclusive = 1\n"
           "soft_highlights = 1\n"
           "pad_mapping = 03000000,Pad One,a:b0,b:b1\npad_mapping = 03000001,Pad Two,a:b1\n"
           "p1_pad = Xbox Series\n"
           "p1_key_up = Up\np1_key_down = Down\np1_key_left = Left\np1_key_right = Right\n"
           "p1_key_guard = Z\np1_key_punch = X\np1_key_kick = C\n"
           "p1_key_guard_punch = none\np1_key_punch_kick = none\np1_key_guard_kick = none\n"
           "p1_key_all_three = none\np1_key_start = 1\np1_key_coin = 5\np1_key_menu = #300\n"
           "p1_pad_guard = x\np1_pad_punch = a\np1_pad_kick = b\np1_pad_guard_punch = lefttrigger\n"
           "p1_pad_punch_kick = rightshoulder\np1_pad_guard_kick = leftshoulder\np1_pad_all_three = righttrigger\n"
           "p1_pad_start = start\np1_pad_coin = none\np1_pad_menu = back\n"
           "p1_key2_up = Up\np1_key2_guard = Left Shift\n"
           "p1_pad2_kick = y\np1_pad2_menu = lefttrigger\n" +
           p2_default_block;
}

TEST_F(SettingsFile, WritesEveryRowInItsOrder) {
    EXPECT_EQ(write_text(full_settings()), full_file());
    // The finished file is the only thing left in the directory, so no temporary stays behind. The
    // blank at the end is how listing separates names.
    EXPECT_EQ(dir.listing(), "out.ini ");
}

TEST_F(SettingsFile, FullFileReadsBackAsWritten) {
    Settings s = read_text(full_file());
    EXPECT_EQ(s, full_settings());
    // Checked in both directions: comparing records finds a row that is read wrongly, and
    // comparing texts finds one that is written differently after a read.
    EXPECT_EQ(write_text(s), full_file());
}

TEST_F(SettingsFile, DefaultsWriteOnlyTheAlwaysRows) {
    Settings d;
    std::string text = write_text(d);
    // These are searched for as plain substrings, so "zip_" covers the row of each set and "key2_"
    // covers both players.
    for (const char* absent : {"vs_rounds_3", "inf_time", "inf_energy", "no_card_p1", "online_profile", "zip_",
                               "online_address", "online_lobby", "online_room_name =", "update_tag", "update_url",
                               "update_seen", "cheat_dural", "window_w", "graphics", "gpu_3d_failed",
                               "fullscreen_window", "fullscreen_exclusive", "pad_mapping", "key2_", "pad2_"})
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    EXPECT_NE(text.find("\nonline_room_rules = 0 0 0 0 1 0\n"), std::string::npos);
    EXPECT_NE(text.find(p2_default_block), std::string::npos);
    Settings back = read_text(text);
    // Reading changes a default record in two ways: each known set gets an empty zip entry, and
    // the first-start marks are cleared because a file was there. The expected record is given the
    // same changes before comparing.
    for (const char* set : settings_game_sets)
        d.zips[set];
    d.online.first_start = d.online.first_start_online = false;
    EXPECT_EQ(back, d);
}

TEST_F(SettingsFile, ScaleUnchosenKeepsZero) {
    Settings s;
    // 2 is only what the session runs at. With scale_unchosen set the writer stores 0, so the next
    // start still knows that nothing was picked.
    s.scale = 2;
    s.scale_unchosen = true;
    EXPECT_NE(write_text(s).find("\nscale = 0\n"), std::string::npos);
}

// Hand-edited: blanks, repeats, CRLF, comments, junk, a line past the read
// limit and values that are not numbers.
TEST_F(SettingsFile, HandEditedFile) {
    // The tail of the long line starts exactly where a line would be cut.
    std::string long_value(1023 - 7, 'r');
    // One text for all the cases, since a bad line must not disturb the good ones around it. The
    // last line deliberately has no newline.
    std::string text =
        "# a comment = not a setting\r\n"
        "\t scale \t=\t 4 \t\r\n"
        "no equals sign here\n"
        "volume = 30\n"
        "volume = 40\r\n"
        "brightness = bright\n"
        "gamma = 12abc\n"
        "pad_mapping = first\n"
        "pad_mapping =\n"
        "pad_mapping = second\n"
        "roms = " + long_value + "scale = 1\n"
        "language=de\n"
        "unknown_key = 5\n"
        "game = vf4 = evo\n"
        "online_port = 99999999999999999999\n"
        "online_delay = -99999999999999999999\n"
        "\n"
        "=orphan\n"
        "hud = 0";
    Settings s = read_text(text);
    // Blanks and tabs around the name and the value are dropped, as is the carriage return. A 1
    // here would mean that the tail of the long roms line had been read as a row.
    EXPECT_EQ(s.scale, 4);
    // Of two rows with the same name the later one counts.
    EXPECT_EQ(s.volume, 40);
    // A word and a number with letters behind it both end up as 50, and reading carries on after
    // them.
    EXPECT_EQ(s.brightness, 50);
    EXPECT_EQ(s.gamma, 50);
    // The one name here whose repeats are collected in order; the empty row adds nothing.
    EXPECT_EQ(s.pad_mapping, (std::vector<std::string>{"first", "second"}));
    // "roms = " takes 7 of the 1023 bytes read from a line, which leaves 1016 for the value.
    EXPECT_EQ(s.roms, std::string(1023 - 7, 'r'));
    EXPECT_EQ(s.language, "de");
    // The line is split at its first '=', so a later one belongs to the value.
    EXPECT_EQ(s.game, "vf4 = evo");
    // Numbers too large for any integer type end at the limit of the setting, 65535 for the port
    // and -1 for the delay, instead of wrapping round.
    EXPECT_EQ(s.online.udp_port, 65535);
    EXPECT_EQ(s.online.input_delay, -1);
    EXPECT_FALSE(s.hud);

    // The first write may tidy up a hand-edited file. From then on reading and writing have to
    // give the same record and the same text each time.
    std::string written = write_text(s);
    Settings again = read_text(written);
    EXPECT_EQ(again, s);
    EXPECT_EQ(write_text(again), written);
}

// A pad mapping longer than a line is the player's own: read whole and
// written back as it was (the pads skip it), saying nothing on a standard
// error the log has not taken over yet. One past what is kept is dropped
// with a note for the log; a long line of another key still loses its tail.
TEST_F(SettingsFile, LongPadMappingsAreKeptWhole) {
    // The loop adds five characters at a time until there are at least 3000, well past the 1023
    // bytes at which other lines are cut.
    std::string mapping = "03000000de0000000000000000000000,Long Pad,";
    while (mapping.size() < 3000) mapping += "a:b0,";
    // One byte more than the 65472 that are kept.
    const std::string huge(65473, 'm');
    const std::string text = "pad_mapping = " + mapping + "\n" + "pad_mapping = " + huge + "\n" +
                             "roms = " + std::string(2000, 'r') + "scale = 2\n" + "pad_mapping = short\n";
    TestDir::write(dir.file("settings.ini"), text);
    Settings s;
    std::vector<std::string> notes;
    testing::internal::CaptureStderr();
    // The dropped line is reported through the notes vector, which is why the captured standard
    // error has to be empty.
    ASSERT_TRUE(read_settings(dir.str(), s, nullptr, &notes));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The row after the dropped one is still read, so the oversized line is skipped up to its
    // newline.
    EXPECT_EQ(s.pad_mapping, (std::vector<std::string>{mapping, "short"}));
    EXPECT_EQ(notes, std::vector<std::string>{"a pad_mapping line longer than 65472 bytes dropped"});
    EXPECT_EQ(s.roms, std::string(1023 - 7, 'r'));
    // "scale = 2" was part of the roms line past the cut and is dropped with it, so no scale is
    // chosen.
    EXPECT_EQ(s.scale, 0);
    const std::string written = write_text(s);
    EXPECT_NE(written.find("\npad_mapping = " + mapping + "\npad_mapping = short\n"), std::string::npos);
    // The longest kept reads back whole after its save.
    s.pad_mapping = {std::string(65472, 'k')};
    // The other side of the limit: exactly 65472 bytes survive both the write and the read.
    EXPECT_EQ(read_text(write_text(s)).pad_mapping, s.pad_mapping);
}

TEST_F(SettingsFile, WrittenValuesNeverCarryANewline) {
    Settings s;
    // Each value carries a complete row behind its line break. Written out as it is, it would
    // change another setting on the next read.
    s.roms = "/roms\nscale = 6";
    s.game = "vf4\r\nvolume = 1";
    s.pad_mapping = {"map\nhud = 0"};
    s.controls[1].pad = "pad\nlog = 0";
    std::string text = write_text(s);
    // Values are cut at the first line break, a carriage return included, and what follows is
    // lost.
    EXPECT_NE(text.find("\nroms = /roms\n"), std::string::npos);
    EXPECT_NE(text.find("\ngame = vf4\n"), std::string::npos);
    EXPECT_NE(text.find("\npad_mapping = map\n"), std::string::npos);
    EXPECT_NE(text.find("\np2_pad = pad\n"), std::string::npos);
    Settings back = read_text(text);
    // All four still have their defaults, so none of the rows hidden in the values took effect.
    EXPECT_EQ(back.scale, 0);
    EXPECT_EQ(back.volume, 100);
    EXPECT_TRUE(back.hud);
    EXPECT_TRUE(back.log);
}

// A value read holds nothing the writer would cut: what was read is what
// the next save writes, and reads back the same.
TEST_F(SettingsFile, ValuesEndWhereTheWriterEndsThem) {
    struct Case {
        // Lines holding a NUL are built with an explicit length, since a plain literal would end
        // at it: "roms = " is 7 bytes, "/a" 2, the NUL 1, "/b" 2 and the newline 1, which makes
        // 13.
        std::string line;
        std::string roms;
    } cases[] = {{std::string("roms = /a\0/b\n", 13), "/a"}, {"roms = /a\r/b\n", "/a"},
                 {std::string("roms = /a \0\n", 12), "/a"}, {"roms = /a b\n", "/a b"}};
    for (const Case& c : cases) {
        Settings s = read_text(c.line);
        // The row with a blank before the NUL fixes the order of steps: the value is cut first and
        // trimmed afterwards, or "/a " would remain. A blank inside a value is kept.
        EXPECT_EQ(s.roms, c.roms);
        EXPECT_TRUE(read_text(write_text(s)) == s);
    }
}

TEST_F(SettingsFile, MissingFileIsAFirstStart) {
    Settings s;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read_settings(dir.str(), s));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The record comes back untouched, with first_start still true. Reading a file that exists
    // clears that mark.
    EXPECT_EQ(s, Settings{});
    EXPECT_TRUE(s.online.first_start);
}

// A save that cannot create its temporary says so and leaves the old file.
// The temporary has a name of its own: another program's (here a folder
// under the plain ".tmp" name) is no obstacle. A file that cannot be
// replaced is kept, and the log says why.
TEST_F(SettingsFile, WriteBesideAnotherTemporaryAndOverAFolder) {
    std::string path = dir.file("settings.ini");
    TestDir::write(path, "scale = 3\n");
    // A folder cannot be opened for writing, so a save that used this plain name would fail.
    std::filesystem::create_directory(path + ".tmp");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(write_settings(Settings{}, path));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(TestDir::read(path), "scale = 3\n");
    EXPECT_TRUE(std::filesystem::is_directory(path + ".tmp"));

    std::string folder = dir.file("other.ini");
    // Here the target itself is a folder, so the save has to return false and give the reason.
    std::filesystem::create_directory(folder);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(write_settings(Settings{}, folder));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "couldn't save " + folder + ": it is not a regular file\n");
}

TEST_F(SettingsFile, GpuFailuresOfAnotherBuildAreForgotten) {
    testing::internal::CaptureStderr();
    // Three cases: a failure recorded by another build, one with no build row, which counts as an
    // older build, and one recorded by this build. Only the last is kept. The reads run in this
    // order, and the expected messages follow it.
    Settings other = read_text("gpu_3d_failed = shader x\ngpu_3d_failed_build = v0.9 Jan 1 2026 abc\n");
    Settings older = read_text("gpu_3d_failed = shader y\n");
    Settings ours = read_text("gpu_3d_failed = shader z\ngpu_3d_failed_build = " + build_identity() + "\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: the GPU's failures remembered by v0.9 Jan 1 2026 abc forgotten (shader x): this build "
              "tries the GPU again\n"
              "settings: the GPU's failures remembered by an older build forgotten (shader y): this build tries "
              "the GPU again\n");
    EXPECT_EQ(other.gpu_3d_failed, "");
    EXPECT_EQ(older.gpu_3d_failed, "");
    EXPECT_EQ(ours.gpu_3d_failed, "shader z");
}

TEST_F(SettingsFile, EnvironmentOverrides) {
    // Being set is what counts: even an empty value turns lower_busy on against the file.
    setenv("OMBREL_GOVERNOR", "", 1);
    EXPECT_TRUE(read_text("lower_busy = 0\n").lower_busy);
    unsetenv("OMBREL_GOVERNOR");
    EXPECT_FALSE(read_text("lower_busy = 0\n").lower_busy);

    // Only the exact word "cpu" turns GPU lighting off; any other value here, even an empty one,
    // turns it on. Each is tried against both settings in the file to show that the variable wins
    // either way.
    const std::pair<const char*, bool> lighting[] = {{"cpu", false}, {"gpu", true}, {"CPU", true}, {"", true}};
    for (const auto& [value, want] : lighting) {
        setenv("VF4_LIGHTING", value, 1);
        EXPECT_EQ(read_text("gpu_lighting = 0\n").gpu_lighting, want) << value;
        EXPECT_EQ(read_text("gpu_lighting = 1\n").gpu_lighting, want) << value;
    }
}

TEST_F(SettingsFile, SteamDeckDefaults) {
    // Stands in for the system's processor list, so the outcome does not depend on the machine
    // running the test.
    std::string cpuinfo = dir.file("cpuinfo");
    // The variable alone is enough to be taken for a Steam Deck, so it has to be gone while the
    // processor text is tested.
    unsetenv("SteamDeck");
    TestDir::write(cpuinfo, "processor\t: 0\nmodel name\t: AMD Ryzen 7 5800X\n");
    Settings plain;
    apply_device_defaults(plain, cpuinfo.c_str());
    EXPECT_EQ(plain, Settings{});

    TestDir::write(cpuinfo, "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel name\t: AMD Custom APU 0405\n");
    Settings deck;
    testing::internal::CaptureStderr();
    apply_device_defaults(deck, cpuinfo.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "a Steam Deck (its APU), started without Steam\n");
    EXPECT_TRUE(deck.fullscreen);
    EXPECT_EQ(deck.shape, shape_16_10);
    EXPECT_EQ(deck.scale, 2);

    TestDir::write(cpuinfo, "flags\t: Custom APU 0932\n");  // not a model name line
    Settings not_deck;
    apply_device_defaults(not_deck, cpuinfo.c_str());
    EXPECT_EQ(not_deck, Settings{});

    setenv("SteamDeck", "1", 1);
    Settings steam;
    testing::internal::CaptureStderr();
    // With the variable set no processor list is needed: the path leads nowhere, the defaults
    // still apply, and nothing is printed.
    apply_device_defaults(steam, (cpuinfo + ".missing").c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(steam.shape, shape_16_10);
    unsetenv("SteamDeck");
}

TEST_F(SettingsFile, LegacySettingsTxt) {
    TestDir::write(dir.file("settings.txt"),
                   "scale=9\nmetal=0\nvolume=-5\nwidescreen=0\nfullscreen=1\nscale =3\nbogus\nhud=0\n" +
                       std::string(300, 'k') + "=1\n");
    Settings s;
    // There is no settings.ini, so the normal read returns false and the old file is read into the
    // same record.
    EXPECT_FALSE(read_settings(dir.str(), s));
    EXPECT_TRUE(read_legacy_settings(dir.str(), s));
    // 9 is brought down to 6, the highest scale. The later "scale =3" does not count, because the
    // blank before '=' makes it a different name here.
    EXPECT_EQ(s.scale, 6);
    EXPECT_FALSE(s.metal);
    // The old metal switch also picks the renderer: 0 gives renderer3d 0, and 1 gives 2 in the
    // second half.
    EXPECT_EQ(s.renderer3d, 0);
    EXPECT_EQ(s.volume, 0);
    EXPECT_EQ(s.shape, shape_4_3);
    EXPECT_TRUE(s.fullscreen);
    // The old format has no hud row, so "hud=0" is passed over and the default stays.
    EXPECT_TRUE(s.hud);

    // The tail of a line past 255 bytes is dropped, not read as a line.
    TestDir::write(dir.file("settings.txt"),
                   "metal=1\nscale=0\nwidescreen=1\nvolume=5" + std::string(247, ' ') + "scale=4\n");
    Settings t;
    // Starts from the opposite values, so the checks below can only pass if the file changed them.
    t.metal = false;
    t.renderer3d = 0;
    EXPECT_TRUE(read_legacy_settings(dir.str(), t));
    EXPECT_TRUE(t.metal);
    EXPECT_EQ(t.renderer3d, 2);
    // 0 is raised to 1, the lowest scale here. "volume=5" and 247 blanks make 255 bytes, so
    // "scale=4" begins exactly at the cut and must not be read as a line.
    EXPECT_EQ(t.scale, 1);
    EXPECT_EQ(t.shape, shape_16_9);
    EXPECT_EQ(t.volume, 5);
}

TEST_F(SettingsFile, RoundtripToolReproducesTheFile) {
    std::string in = dir.file("in.ini"), out = dir.file("out.ini");
    TestDir::write(in, full_file());
    // Run from the build directory, so the tool has to be built before this test.
    std::string tool = std::string(QV_BINARY_DIR) + "/tools/settings_roundtrip";
    ASSERT_EQ(std::system((tool + " " + in + " " + out).c_str()), 0);
    EXPECT_EQ(TestDir::read(out), full_file());
    // An input that does not exist has to show in the exit status; its message is sent away to
    // keep the test output readable.
    EXPECT_NE(std::system((tool + " " + dir.file("missing.ini") + " " + out + " 2>/dev/null").c_str()), 0);
}

}  // namespace

namespace {

TEST(SettingsStartup, UnchosenScaleRunsAtTwoAndStaysZeroInTheFile) {
    TestDir dir;
    Settings s;
    testing::internal::CaptureStderr();
    // Changes the running scale from 0 to 2 and marks it as unchosen. The writer looks at that
    // mark, which is how the file goes back to 0.
    apply_unchosen_scale(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "render scale: 2x (none chosen yet)\n");
    EXPECT_EQ(s.scale, 2);
    EXPECT_TRUE(s.scale_unchosen);
    ASSERT_TRUE(write_settings(s, dir.file("settings.ini")));
    Settings back;
    ASSERT_TRUE(read_settings(dir.str(), back));
    EXPECT_EQ(back.scale, 0);

    Settings chosen;
    chosen.scale = 4;
    testing::internal::CaptureStderr();
    // A scale that was picked is left alone, without a message or a mark.
    apply_unchosen_scale(chosen);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(chosen.scale, 4);
    EXPECT_FALSE(chosen.scale_unchosen);
}

TEST(SettingsStartup, LegacyLooksAreNeverWritten) {
    TestDir dir;
    TestDir::write(dir.file("settings.ini"), "look_3 = 0 0 0 0 0 0 0 0 1 0\n");
    Settings s;
    ASSERT_TRUE(read_settings(dir.str(), s));
    // The old row is still recognised when read, and the record remembers that it was there.
    EXPECT_TRUE(has_legacy_looks(s));
    EXPECT_FALSE(has_legacy_looks(Settings{}));
    // Saves over the file it was read from, so one read and save is enough to remove the old rows.
    ASSERT_TRUE(write_settings(s, dir.file("settings.ini")));
    EXPECT_EQ(TestDir::read(dir.file("settings.ini")).find("look_"), std::string::npos);
}

}  // namespace
