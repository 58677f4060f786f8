// n2run preview --roms DIR --game SET --fighter N [--costume 1] [--look HEX]
//               [--fields N] --pictures DIR
// Runs the customise preview's hidden board on SET until the fighter stands
// in the fight in the look, then writes the ready picture (ready.png) and
// the next N shown pictures (shown-NNNNNN.png) into DIR, and prints
// "pictures=K". --look takes the look record's bytes in hexadecimal, in
// their order (items, colours, hair, eyes, ...); bytes left out are 0.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/romset/romset.h"
#include "game/looks.h"
#include "tools/n2run/game_roms.h"
#include "tools/n2run/n2run.h"
#include "tools/n2run/pictures.h"
#include "ui/preview/preview.h"
#include "ui/preview/preview_board.h"

namespace {

// Drives the customise preview from the command line and saves what it shows. The options are
// parsed into a fighter, a costume and a look record, the ROM set is checked, and a Preview is
// started on the set's path and given the look as a numbered request. The command then polls:
// first for the ready picture of that request, then for each shown picture until the wanted count
// is written. Bad usage returns 2, while a failed set, folder, preview or write returns 1.
constexpr const char* kUsage =
    "preview --roms DIR --game SET --fighter N [--costume 1] [--look HEX] [--fields N] --pictures DIR";

// The whole text must be a decimal number in range, and out is left alone otherwise. Overflow
// needs no errno test here: strtol then returns the largest or smallest long, which lies outside
// the ranges the callers pass.
bool parse_int(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool parse_look(const std::string& hex, naomi2::Vf4Look& look) {
    // Checking length and digits first means stoul below cannot throw and bytes cannot overrun. An
    // empty string passes and gives a look of all zeros, so --look may be left out.
    if (hex.size() % 2 || hex.size() > 2 * sizeof look ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    uint8_t bytes[sizeof look] = {};
    // Two digits make one byte in text order: "0a1F" gives 0x0A, then 0x1F, and the rest stay 0.
    for (size_t i = 0; i < hex.size() / 2; ++i) bytes[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    std::memcpy(&look, bytes, sizeof look);
    return true;
}

bool write(const std::string& path, const std::vector<uint32_t>& px, uint32_t w, uint32_t h) {
    std::string error;
    if (n2run::write_png(path, px.data(), w, h, error)) return true;
    std::fprintf(stderr, "n2run preview: %s\n", error.c_str());
    return false;
}

int preview(int argc, char** argv) {
    std::string roms, game, dir, look_hex;
    long fighter = -1, costume = 0, fields = 60;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option here takes a value, so this test comes before the name is looked up; an
        // unknown option in last place is reported as needing a value.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "n2run preview: %s needs a value\nusage: n2run %s\n", a.c_str(), kUsage);
            return 2;
        }
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--roms") roms = v;
        else if (a == "--game") game = v;
        else if (a == "--pictures") dir = v;
        else if (a == "--look") look_hex = v;
        else if (a == "--fighter") ok = parse_int(v, 0, 255, fighter);
        else if (a == "--costume") ok = parse_int(v, 0, 1, costume);
        else if (a == "--fields") ok = parse_int(v, 1, 100000, fields);
        else {
            std::fprintf(stderr, "n2run preview: unknown option '%s'\nusage: n2run %s\n", a.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "n2run preview: %s does not take '%s'\n", a.c_str(), v);
            return 2;
        }
    }
    naomi2::Vf4Look look{};
    // The starting value -1 marks a missing --fighter, since parse_int accepts only 0 to 255 for
    // it.
    if (roms.empty() || game.empty() || dir.empty() || fighter < 0 || !parse_look(look_hex, look)) {
        std::fprintf(stderr, "usage: n2run %s\n", kUsage);
        return 2;
    }
    RomCheck check;
    // The set is checked before the folder is made, so an unusable set leaves no new folder
    // behind.
    if (!n2run::check_game_set("preview", roms, game, check)) return 1;
    std::string error;
    if (!n2run::make_folder(dir, error)) {
        std::fprintf(stderr, "n2run preview: %s\n", error.c_str());
        return 1;
    }
    vf4preview::Preview p;
    p.scale = 3;
    // The scale is set before start and handed to the board maker too, so both work at the same
    // size.
    p.start(check.path, vf4preview::board_machine_maker({.scale = p.scale, .shape = p.shape, .use_gpu = 0}));
    const uint64_t request = p.set_look(int32_t(fighter), int32_t(costume), look);
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    while (!p.ready_picture(request, px, w, h)) {
        // The picture is asked for first, so one that is ready wins over a failure. The state
        // counts only once taken() matches this request; until then it may belong to something
        // earlier.
        if (p.state.load() == 4 && p.taken() == request) {
            std::fprintf(stderr, "n2run preview: no preview (%s)\n",
                         p.error().empty() ? "the fight did not come in time" : p.error().c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!write((std::filesystem::path(dir) / "ready.png").string(), px, w, h)) return 1;
    uint32_t written = 1;
    for (long shown = 0; shown < fields;) {
        // Only a picture actually taken advances the count; an empty poll sleeps and tries again.
        if (!p.take_due_picture(INT64_MAX)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        ++shown;
        char name[32];
        std::snprintf(name, sizeof name, "shown-%06ld.png", shown);
        if (!p.shown_picture(px, w, h) || !write((std::filesystem::path(dir) / name).string(), px, w, h))
            return 1;
        // The count began at 1 for ready.png, so the default 60 fields end in shown-000060.png and
        // "pictures=61".
        ++written;
    }
    std::printf("pictures=%u\n", written);
    return 0;
}

}  // namespace

// The registration object is built before main runs, which is how main finds the command in its
// list.
N2RUN_COMMAND("preview", kUsage, preview);
