#pragma once
// The command line: quorvane [options] [game.zip]. Options that are
// settings change the Settings record for this run (and are saved with it);
// the rest live in LaunchOptions.
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/settings.h"

namespace frontend {

struct LaunchOptions {
    std::string zip;            // the game's zip, if given
    uint64_t fields = 0;        // --fields N: run N fields, then quit; 0 no limit
    bool interp = false;        // --interp: no recompiler
    bool no_sound = false;      // --no-sound
    bool show_boot = false;     // --show-boot: the boot frames are shown
    bool cpu_render = false;    // --cpu-render: the CPU raster for this run
    bool host = false;          // --host: host a match by address
    std::string join;           // --join ADDRESS
    int32_t port = 0;           // --port N (else the settings' port)
    bool help = false;
};

// Parses argv into both records; false with a message for the user.
bool parse_command_line(const std::vector<std::string>& args, Settings& s, LaunchOptions& o, std::string& error);

const char* usage_text();

}  // namespace frontend
