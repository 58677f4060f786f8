// n2run swatches --roms DIR --game SET --fighter N [--costume 1] --out FILE
// Makes the swatch set of one fighter and costume on the swatch worker's
// own hidden board, as the customise page would have it made, and writes
// the swatches file to FILE. Ends with 0 once the set is complete, 1 when
// the job was dropped.
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "board/board.h"
#include "board/romset/romset.h"
#include "game/looks.h"
#include "tools/n2run/game_roms.h"
#include "tools/n2run/n2run.h"
#include "ui/cards/swatches.h"
#include "ui/preview/preview_board.h"
#include "ui/preview/swatch_port.h"

namespace {

constexpr const char* kUsage = "swatches --roms DIR --game SET --fighter N [--costume 1] --out FILE";

bool parse_int(const char* text, long lo, long hi, long& out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The job's state: done (stored and written), under way, or neither: not
// queued and not rendering (a dropped job, or one just picked).
enum class Job { kDone, kWaiting, kIdle };

Job job_state(swatches::Book& book, int key, uint64_t written_at) {
    std::lock_guard<std::mutex> lock(book.mutex);
    auto it = book.sets.find(key);
    if (it != book.sets.end() && !it->second.provisional)
        return book.generation.load() >= written_at ? Job::kDone : Job::kWaiting;
    const bool queued = std::find(book.requests.begin(), book.requests.end(), key) != book.requests.end();
    return queued || book.busy ? Job::kWaiting : Job::kIdle;
}

int swatches_command(int argc, char** argv) {
    std::string roms, game, out;
    long fighter = -1, costume = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "n2run swatches: %s needs a value\nusage: n2run %s\n", a.c_str(), kUsage);
            return 2;
        }
        const char* v = argv[++i];
        bool ok = true;
        if (a == "--roms") roms = v;
        else if (a == "--game") game = v;
        else if (a == "--out") out = v;
        else if (a == "--fighter") ok = parse_int(v, 0, 15, fighter);
        else if (a == "--costume") ok = parse_int(v, 0, 1, costume);
        else {
            std::fprintf(stderr, "n2run swatches: unknown option '%s'\nusage: n2run %s\n", a.c_str(), kUsage);
            return 2;
        }
        if (!ok) {
            std::fprintf(stderr, "n2run swatches: %s does not take '%s'\n", a.c_str(), v);
            return 2;
        }
    }
    if (roms.empty() || game.empty() || out.empty() || fighter < 0) {
        std::fprintf(stderr, "usage: n2run %s\n", kUsage);
        return 2;
    }
    RomCheck check;
    if (!n2run::check_game_set("swatches", roms, game, check)) return 1;
    // The version's facts come from a board of the game; the job runs on
    // the worker's own.
    swatches::GameFacts facts;
    {
        std::unique_ptr<naomi2::Board> board;
        if (!n2run::build_game_board(roms, game, board)) return 1;
        board->reset();
        facts = swatches::game_facts(*board);
    }
    if (!facts.known) {
        std::fprintf(stderr, "n2run swatches: %s has no swatches\n", game.c_str());
        return 1;
    }
    naomi2::init_look_tables();
    swatches::Book book;
    book.game_path = check.path;
    book.file_path = out;
    book.choices = facts.choices;
    book.has_hair_eyes = facts.hair_eyes;
    book.make_port = vf4preview::swatch_port_maker(vf4preview::board_machine_maker({.scale = 1, .shape = 0, .use_gpu = 0}));
    const int key = int(fighter) * 2 + int(costume);
    // The generation grows once for the provisional store (with hair and
    // eyes) and once after the file is written.
    const uint64_t written_at = book.generation.load() + (facts.hair_eyes ? 2 : 1);
    swatches::Set made;
    swatches::swatches_start(book, int(fighter), int(costume), made);
    // Idle for a second on end: the job was dropped (a just-picked job is
    // rendering within milliseconds).
    int idle_polls = 0;
    for (;;) {
        const Job j = job_state(book, key, written_at);
        if (j == Job::kDone) return 0;
        idle_polls = j == Job::kIdle ? idle_polls + 1 : 0;
        if (idle_polls >= 50) {
            std::fprintf(stderr, "n2run swatches: fighter %ld costume %ld was not made\n", fighter, costume);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

N2RUN_COMMAND("swatches", kUsage, swatches_command);
