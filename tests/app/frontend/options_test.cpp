// The command line: each option's effect on the settings or the launch
// record, and the messages for bad ones.
#include <gtest/gtest.h>

#include "app/frontend/frontend_options.h"

namespace {

using frontend::LaunchOptions;
using frontend::parse_command_line;

// Feeds argument lists to parse_command_line and looks at what it leaves in the settings, the
// launch record and the error text. Both tests walk a table with fresh objects for each row, so no
// row can lean on what an earlier one set. The first table needs the parse to succeed and then
// asks the row's own check; the second needs it to fail with exactly the listed message.
TEST(CommandLine, OptionsAndTheirEffects) {
    struct Case {
        std::vector<std::string> args;
        // A plain function pointer, so the lambdas in the table can't capture anything and must
        // judge by their two arguments alone.
        bool (*check)(const Settings&, const LaunchOptions&);
    } cases[] = {
        {{"q"}, [](const Settings& s, const LaunchOptions& o) { return o.zip.empty() && o.fields == 0 && !s.arcade; }},
        {{"q", "game.zip"}, [](const Settings&, const LaunchOptions& o) { return o.zip == "game.zip"; }},
        {{"q", "--interp", "--fields", "60", "--window", "x.zip"},
         [](const Settings& s, const LaunchOptions& o) {
             // --window stands right before x.zip and must not swallow it as a value: the name
             // still has to arrive as the game zip.
             return o.interp && o.fields == 60 && !s.fullscreen && o.zip == "x.zip";
         }},
        {{"q", "--fullscreen"}, [](const Settings& s, const LaunchOptions&) { return s.fullscreen; }},
        {{"q", "--no-sound", "--volume", "40", "--music=30", "--effects", "0"},
         [](const Settings& s, const LaunchOptions& o) {
             // Values come both as the next argument (--volume 40) and after an equals sign
             // (--music=30). The 0 for --effects shows that the low end of a range is taken as a
             // value, not as a missing one.
             return o.no_sound && s.volume == 40 && s.music_volume == 30 && s.effects_volume == 0;
         }},
        {{"q", "--scale", "3"}, [](const Settings& s, const LaunchOptions&) { return s.scale == 3 && !s.scale_unchosen; }},
        {{"q", "--aspect", "21:9"}, [](const Settings& s, const LaunchOptions&) { return s.shape == shape_21_9; }},
        {{"q", "--aspect=fit"}, [](const Settings& s, const LaunchOptions&) { return s.shape == shape_fit; }},
        {{"q", "--arcade", "--show-boot", "--cpu-render"},
         [](const Settings& s, const LaunchOptions& o) { return s.arcade && o.show_boot && o.cpu_render; }},
        {{"q", "--roms", "/r", "--game", "vf4evo"},
         [](const Settings& s, const LaunchOptions&) { return s.roms == "/r" && s.game == "vf4evo"; }},
        {{"q", "--host", "--port", "7701", "--join", "1.2.3.4", "g.zip"},
         [](const Settings&, const LaunchOptions& o) {
             // --host takes no value, so --port is read as an option of its own, and g.zip after
             // the address is still the zip.
             return o.host && o.port == 7701 && o.join == "1.2.3.4" && o.zip == "g.zip";
         }},
        {{"q", "--help"}, [](const Settings&, const LaunchOptions& o) { return o.help; }},
    };
    for (const Case& c : cases) {
        Settings s;
        // Set by hand so that the --scale row proves the option clears it, whatever the default
        // is.
        s.scale_unchosen = true;
        LaunchOptions o;
        std::string error;
        // ASSERT ends the test at the first refused row, since its check would read settings from
        // a failed parse. The row's last argument names it in the output.
        ASSERT_TRUE(parse_command_line(c.args, s, o, error)) << c.args.back() << ": " << error;
        EXPECT_TRUE(c.check(s, o)) << c.args.back();
    }
}

TEST(CommandLine, BadOptionsAreRefusedWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        // Compared whole, so a change to an option's range or wording has to be made here too. The
        // numbers sit outside their ranges, such as 101 for 0 to 100, and 2x shows that trailing
        // letters refuse a number.
        const char* error;
    } cases[] = {
        {{"q", "--frobnicate"}, "unknown option '--frobnicate'"},
        {{"q", "--fields"}, "--fields needs a value"},
        {{"q", "--fields", "0"}, "--fields is a number from 1 to 1000000000, not '0'"},
        {{"q", "--volume", "101"}, "--volume is a number from 0 to 100, not '101'"},
        {{"q", "--scale", "2x"}, "--scale is a number from 1 to 6, not '2x'"},
        {{"q", "--aspect", "5:4"}, "--aspect is fit, 4:3, 16:10, 16:9 or 21:9, not '5:4'"},
        {{"q", "--window=1"}, "--window takes no value"},
        {{"q", "a.zip", "b.zip"}, "one game zip at a time, not both a.zip and b.zip"},
        {{"q", "--port", "80"}, "--port is a number from 1024 to 65535, not '80'"},
    };
    for (const Case& c : cases) {
        Settings s;
        LaunchOptions o;
        std::string error;
        EXPECT_FALSE(parse_command_line(c.args, s, o, error));
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
