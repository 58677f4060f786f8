// The command line (see frontend_options.h): a table of options.
#include "app/frontend/frontend_options.h"

#include <cstdlib>
#include <cstring>

#include "base/decimal.h"

namespace frontend {
namespace {

// One row of the option table. A row takes a value when text is set or max is above min; with
// neither it is a plain flag, and giving it a value is an error.
struct Option {
    const char* name;
    long min = 0, max = 0;  // a number option when max > min
    bool text = false;      // takes a text value
    // A plain function pointer, so a row's lambda can't capture and works only through the two
    // records. The long is the parsed number, 0 for flags and text options; the string is the
    // value as typed, empty for flags.
    void (*apply)(Settings&, LaunchOptions&, long, const std::string&);
};

// Rows are filled by position: name, min, max, text, apply. The parser looks a row up by its whole
// name, so a new option needs a row here and, by hand, a line in usage_text.
const Option kOptions[] = {
    {"--arcade", 0, 0, false, [](Settings& s, LaunchOptions&, long, const std::string&) { s.arcade = true; }},
    {"--fullscreen", 0, 0, false,
     [](Settings& s, LaunchOptions&, long, const std::string&) { s.fullscreen = true; }},
    {"--window", 0, 0, false, [](Settings& s, LaunchOptions&, long, const std::string&) { s.fullscreen = false; }},
    {"--no-sound", 0, 0, false,
     [](Settings&, LaunchOptions& o, long, const std::string&) { o.no_sound = true; }},
    {"--volume", 0, 100, false, [](Settings& s, LaunchOptions&, long v, const std::string&) { s.volume = int32_t(v); }},
    {"--music", 0, 100, false,
     [](Settings& s, LaunchOptions&, long v, const std::string&) { s.music_volume = int32_t(v); }},
    {"--effects", 0, 100, false,
     [](Settings& s, LaunchOptions&, long v, const std::string&) { s.effects_volume = int32_t(v); }},
    {"--scale", 1, 6, false,
     [](Settings& s, LaunchOptions&, long v, const std::string&) {
         s.scale = int32_t(v);
         s.scale_unchosen = false;
     }},
    {"--aspect", 0, 0, true, nullptr},  // a shape name, handled below
    {"--show-boot", 0, 0, false,
     [](Settings&, LaunchOptions& o, long, const std::string&) { o.show_boot = true; }},
    {"--interp", 0, 0, false, [](Settings&, LaunchOptions& o, long, const std::string&) { o.interp = true; }},
    {"--roms", 0, 0, true, [](Settings& s, LaunchOptions&, long, const std::string& v) { s.roms = v; }},
    {"--host", 0, 0, false, [](Settings&, LaunchOptions& o, long, const std::string&) { o.host = true; }},
    {"--port", 1024, 65535, false,
     [](Settings&, LaunchOptions& o, long v, const std::string&) { o.port = int32_t(v); }},
    {"--join", 0, 0, true, [](Settings&, LaunchOptions& o, long, const std::string& v) { o.join = v; }},
    {"--game", 0, 0, true, [](Settings& s, LaunchOptions&, long, const std::string& v) { s.game = v; }},
    {"--cpu-render", 0, 0, false,
     [](Settings&, LaunchOptions& o, long, const std::string&) { o.cpu_render = true; }},
    {"--fields", 1, 1000000000, false,
     [](Settings&, LaunchOptions& o, long v, const std::string&) { o.fields = uint64_t(v); }},
};

}  // namespace

const char* usage_text() {
    return "usage: quorvane [options] [game.zip]\n"
           "  --window | --fullscreen   window mode for this run and later ones\n"
           "  --aspect fit|4:3|16:10|16:9|21:9   picture shape; --scale 1-6 render scale\n"
           "  --volume N --music N --effects N   volumes in percent; --no-sound\n"
           "  --arcade   arcade play style; --game SET   the set to start; --roms DIR\n"
           "  --interp   no recompiler; --cpu-render   CPU raster; --show-boot\n"
           "  --fields N run N fields, then quit as at a window close\n"
           "  --host [--port N]   host a match by address; --join ADDRESS   join one\n";
}

// Options take effect as they are read: with --window --fullscreen the later one wins, and when an
// argument fails, those before it have already changed s and o. Help only raises its flag; the
// arguments after it are still checked.
bool parse_command_line(const std::vector<std::string>& args, Settings& s, LaunchOptions& o, std::string& error) {
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Tested ahead of the zip check: -h has a single dash and would be taken for the game's
        // path there.
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a.rfind("--", 0) != 0) {
            if (!o.zip.empty()) {
                error = "one game zip at a time, not both " + o.zip + " and " + a;
                return false;
            }
            o.zip = a;
            continue;
        }
        std::string name = a, value;
        bool inline_value = false;
        // Splits at the first '=' only, so --roms=a=b gives the name --roms and the value a=b.
        if (size_t eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inline_value = true;
        }
        const Option* opt = nullptr;
        for (const Option& c : kOptions)
            if (name == c.name) opt = &c;
        if (!opt) {
            error = "unknown option '" + a + "'";
            return false;
        }
        const bool takes = opt->text || opt->max > opt->min;
        if (takes && !inline_value) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // Moving i past the value keeps the loop from reading it again as an option or a zip.
            value = args[++i];
        } else if (!takes && inline_value) {
            error = name + " takes no value";
            return false;
        }
        // The --aspect row has a null apply, so it has to be finished here and must not reach the
        // call at the end of the loop.
        if (name == "--aspect") {
            int shape = -1;
            // Shape numbers run from 0 through shape_21_9, and -1 marks no match; a shape numbered
            // after shape_21_9 needs this bound moved.
            for (int k = 0; k <= shape_21_9; ++k)
                if (value == shape_name(k)) shape = k;
            if (shape < 0) {
                error = "--aspect is fit, 4:3, 16:10, 16:9 or 21:9, not '" + value + "'";
                return false;
            }
            s.shape = shape;
            continue;
        }
        long n = 0;
        // Flags and text options skip the parse and leave n at 0. The message takes its range from
        // the row, so for --scale it names 1 to 6.
        if (opt->max > opt->min && !parse_decimal(value, opt->min, opt->max, n)) {
            error = name + " is a number from " + std::to_string(opt->min) + " to " + std::to_string(opt->max) +
                    ", not '" + value + "'";
            return false;
        }
        opt->apply(s, o, n, value);
    }
    return true;
}

}  // namespace frontend
