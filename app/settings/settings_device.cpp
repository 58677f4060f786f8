/*
 * Recognises a Steam Deck by the SteamDeck environment variable or, without it, by the processor's
 * model name, and then sets three display defaults. They are assigned unconditionally, so running
 * this after the settings file was read would overwrite the player's choices.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/settings/settings.h"

namespace {

// A Steam Deck started outside Steam has no SteamDeck variable; its APU
// still gives it away.
bool deck_apu(const char* cpuinfo_path) {
    std::FILE* f = std::fopen(cpuinfo_path, "r");
    if (!f)
        return false;
    char line[512];
    bool found = false;
    // Testing found first keeps the matching line from being followed by another read.
    while (!found && std::fgets(line, sizeof line, f))
        found = std::strncmp(line, "model name", 10) == 0 &&
                (std::strstr(line, "Custom APU 0405") || std::strstr(line, "Custom APU 0932"));
    std::fclose(f);
    return found;
}

}  // namespace

void apply_device_defaults(Settings& s, const char* cpuinfo_path) {
    if (!std::getenv("SteamDeck")) {
        if (!deck_apu(cpuinfo_path))
            return;
        std::fprintf(stderr, "a Steam Deck (its APU), started without Steam\n");
    }
    s.fullscreen = true;
    s.shape = shape_16_10;
    s.scale = 2;
}

void apply_device_defaults(Settings& s) { apply_device_defaults(s, "/proc/cpuinfo"); }
