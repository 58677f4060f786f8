// n2run board run: builds a board from a BIOS image, resets it, runs N
// fields on the interpreter and prints one result a line:
//   fields=N                 always
//   vblank_in=V              --print-timing (VBlank-in lines passed)
//   scheduler_time=T         --print-timing (cycles at the last field end)
//   cpu_ms_per_field=X       --cpu-from K (the process's CPU time over the
//                            fields after the first K, start-up left out)
//   peek 0xADDR=0xVALUE      each --peek32 ADDR (32-bit read through the map)
//   state=0xHASH             --hash (memories and processor record)
//   frames=N                 --dump-frames DIR (TA frames written there)
//   pictures=N               --pictures DIR (frames drawn there as PNG files,
//                            shaped by --aspect N and --scale N, drawn by
//                            --raster cpu|gpu)
// --input1/--input2 HEX are the two players' input words, written before
// every field.
// With --roms DIR --game SET the game adaptation's offline hook runs every
// field, as the front end runs it; --option NAME=VALUE sets its options
// (shape=16:9, red_face=1, inf_time=1, ...).
// --load FILE restores a board snapshot after the reset, before the first
// field; --save FILE writes one after the last.
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "base/regular_file.h"
#include "board/board.h"
#include "board/ta/ta_frame_file.h"
#include "board/system/video_timing.h"
#include "tools/n2run/game_hook.h"
#include "tools/n2run/game_roms.h"
#include "tools/n2run/n2run.h"
#include "tools/n2run/pictures.h"
#include "tools/n2run/rec_config.h"
#include "cpu/rec/rec_lists.h"
#include "tools/n2run/snapshot_file.h"
#include "tools/n2run/wav.h"

namespace n2run {
namespace {

constexpr uint64_t kMaxFields = 100000000;

// Every thread's, a recompiler's builds too.
double process_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Options {
    std::string bios_path;
    std::string main_eeprom_path;
    std::string serial_eeprom_path;
    uint64_t fields = 1;
    bool print_timing = false;
    uint64_t cpu_from = 0;  // --cpu-from K: time the fields after the first K
    bool print_cpu = false;
    bool hash = false;
    std::vector<uint32_t> peeks;
    uint32_t inputs[2] = {};
    std::string roms_dir;  // --roms DIR --game SET: a ROM set instead of image files
    std::string game;
    std::string wav_path;  // --wav: the run's samples as a WAV file
    std::string load_path;  // --load: a snapshot restored after the reset
    std::string save_path;  // --save: a snapshot written after the fields
    std::string rec_config;  // --rec-config NAME: the recompiler's seeds (default by set)
    bool interp = false;     // --interp: no recompiler, whatever else is asked
    bool idle_skip = true;   // --no-idle-skip: idle loops run instruction by instruction
    std::string rec_lists;   // --rec-lists FILE: the recompiler's lists, read and written
    std::string dump_frames_dir;  // --dump-frames: each captured TA frame as a file
    std::string pictures_dir;     // --pictures: each captured frame drawn as a PNG
    PictureShape shape;           // --aspect, --scale of those pictures
    GameSwitches game_switches;   // --option NAME=VALUE: the offline hook's options
    bool game_options = false;
};

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: n2run (--bios-image FILE | --roms DIR --game SET) [--fields N] [--print-timing]\n"
                 "             [--cpu-from K] [--peek32 ADDR]... [--hash]\n"
                 "             [--main-eeprom FILE] [--serial-eeprom FILE] [--input1 HEX] [--input2 HEX]\n"
                 "             [--wav FILE] [--load FILE] [--save FILE] [--rec-config NAME] [--interp]\n"
                 "             [--dump-frames DIR] [--pictures DIR [--aspect N] [--scale N] [--raster cpu|gpu]]\n"
                 "             [--option NAME=VALUE]... [--no-idle-skip] [--rec-lists FILE]\n"
                 "  --option (with --game): %s\n",
                 game_option_names());
}

bool parse_number(const char* text, uint64_t max, uint64_t& out) {
    if (!text || !*text || *text == '-' || *text == '+') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > max) return false;
    out = v;
    return true;
}

// Reads a whole regular file of at most max_bytes; on failure `error` holds
// the message. An empty file is an error too: a file named on the command
// line that holds nothing is a mistake, not "none given".
bool read_file(const std::string& path, size_t max_bytes, std::vector<uint8_t>& out, std::string& error) {
    uint64_t size = 0;
    std::FILE* f = open_regular_file(path, error, &size);
    if (!f) return false;
    if (size > max_bytes) {
        std::fclose(f);
        error = path + " is larger than " + std::to_string(max_bytes) + " bytes";
        return false;
    }
    // One byte past the size fstat gave tells a file that grew meanwhile.
    out.assign(static_cast<size_t>(size) + 1, 0);
    const size_t n = std::fread(out.data(), 1, out.size(), f);
    const bool failed = std::ferror(f) != 0 || n != size;
    std::fclose(f);
    out.pop_back();
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    if (out.empty()) {
        error = path + " is empty";
        return false;
    }
    return true;
}

// The folder an output will be written in must exist and take new files;
// checked before the run so a bad path does not cost the whole run.
bool check_output_folder(const std::string& path, std::string& error) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (::access(dir.c_str(), W_OK | X_OK) == 0) return true;
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
}

// A player's input word in hexadecimal, with or without 0x.
bool parse_input(const char* text, uint32_t& out, std::string& error) {
    std::string t = text ? text : "";
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) t = t.substr(2);
    uint64_t v = 0;
    bool ok = !t.empty() && t.size() <= 8 && t.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
    if (ok) v = std::strtoull(t.c_str(), nullptr, 16);
    if (!ok) {
        error = std::string("an input word is 32-bit hexadecimal, not '") + (text ? text : "") + "'";
        return false;
    }
    out = static_cast<uint32_t>(v);
    return true;
}

struct Option {
    const char* name;
    bool takes_value;
    // Returns false with a message on a bad value.
    bool (*apply)(Options& o, const char* value, std::string& error);
};

const Option kOptions[] = {
    {"--roms", true,
     [](Options& o, const char* v, std::string&) {
         o.roms_dir = v;
         return true;
     }},
    {"--game", true,
     [](Options& o, const char* v, std::string&) {
         o.game = v;
         return true;
     }},
    {"--bios-image", true,
     [](Options& o, const char* v, std::string&) {
         o.bios_path = v;
         return true;
     }},
    {"--main-eeprom", true,
     [](Options& o, const char* v, std::string&) {
         o.main_eeprom_path = v;
         return true;
     }},
    {"--serial-eeprom", true,
     [](Options& o, const char* v, std::string&) {
         o.serial_eeprom_path = v;
         return true;
     }},
    {"--fields", true,
     [](Options& o, const char* v, std::string& e) {
         if (parse_number(v, kMaxFields, o.fields)) return true;
         e = std::string("--fields wants a count from 0 to ") + std::to_string(kMaxFields) + ", not '" + v + "'";
         return false;
     }},
    {"--peek32", true,
     [](Options& o, const char* v, std::string& e) {
         uint64_t a;
         if (!parse_number(v, 0xFFFFFFFFu, a)) {
             e = std::string("--peek32 wants a 32-bit address, not '") + v + "'";
             return false;
         }
         o.peeks.push_back(static_cast<uint32_t>(a));
         return true;
     }},
    {"--input1", true,
     [](Options& o, const char* v, std::string& e) { return parse_input(v, o.inputs[0], e); }},
    {"--input2", true,
     [](Options& o, const char* v, std::string& e) { return parse_input(v, o.inputs[1], e); }},
    {"--print-timing", false,
     [](Options& o, const char*, std::string&) {
         o.print_timing = true;
         return true;
     }},
    {"--cpu-from", true,
     [](Options& o, const char* v, std::string& e) {
         o.print_cpu = parse_number(v, kMaxFields, o.cpu_from);
         if (!o.print_cpu) e = std::string("--cpu-from wants a field count, not '") + v + "'";
         return o.print_cpu;
     }},
    {"--hash", false,
     [](Options& o, const char*, std::string&) {
         o.hash = true;
         return true;
     }},
    {"--rec-config", true,
     [](Options& o, const char* v, std::string& e) {
         o.rec_config = v;
         if (is_rec_config(o.rec_config)) return true;
         e = std::string("--rec-config wants test, vf4, vf4evo, vf4cart, vf4tuned or vf4evoct, not '") + v + "'";
         return false;
     }},
    {"--interp", false,
     [](Options& o, const char*, std::string&) {
         o.interp = true;
         return true;
     }},
    {"--rec-lists", true,
     [](Options& o, const char* v, std::string&) {
         o.rec_lists = v;
         return true;
     }},
    {"--no-idle-skip", false,
     [](Options& o, const char*, std::string&) {
         o.idle_skip = false;
         return true;
     }},
    {"--wav", true,
     [](Options& o, const char* v, std::string&) {
         o.wav_path = v;
         return true;
     }},
    {"--load", true,
     [](Options& o, const char* v, std::string&) {
         o.load_path = v;
         return true;
     }},
    {"--save", true,
     [](Options& o, const char* v, std::string&) {
         o.save_path = v;
         return true;
     }},
    {"--option", true,
     [](Options& o, const char* v, std::string& e) {
         o.game_options = true;
         return apply_game_option(o.game_switches, v, e);
     }},
    {"--dump-frames", true,
     [](Options& o, const char* v, std::string&) {
         o.dump_frames_dir = v;
         return true;
     }},
    {"--pictures", true,
     [](Options& o, const char* v, std::string&) {
         o.pictures_dir = v;
         return true;
     }},
    {"--aspect", true,
     [](Options& o, const char* v, std::string& e) { return parse_shape_option("--aspect", v, o.shape, e); }},
    {"--scale", true,
     [](Options& o, const char* v, std::string& e) { return parse_shape_option("--scale", v, o.shape, e); }},
    {"--raster", true,
     [](Options& o, const char* v, std::string& e) { return parse_shape_option("--raster", v, o.shape, e); }},
};

// Returns -1 to go on, else the exit code.
int parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage(stdout);
            return 0;
        }
        const Option* opt = nullptr;
        for (const Option& c : kOptions)
            if (std::strcmp(argv[i], c.name) == 0) opt = &c;
        if (!opt) {
            std::fprintf(stderr, "n2run: unknown option '%s'\n", argv[i]);
            usage(stderr);
            return 2;
        }
        const char* value = nullptr;
        if (opt->takes_value) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "n2run: %s needs a value\n", opt->name);
                return 2;
            }
            value = argv[++i];
        }
        std::string error;
        if (!opt->apply(o, value, error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            return 2;
        }
    }
    if (!o.game.empty() && o.roms_dir.empty()) {
        std::fprintf(stderr, "n2run: --game SET needs --roms DIR\n");
        return 2;
    }
    if (o.print_cpu && o.cpu_from >= o.fields) {
        std::fprintf(stderr, "n2run: --cpu-from K needs more than K fields\n");
        return 2;
    }
    if (o.game_options && o.game.empty()) {
        std::fprintf(stderr, "n2run: --option needs --roms DIR --game SET\n");
        return 2;
    }
    if (o.bios_path.empty() && o.game.empty()) {
        std::fprintf(stderr, "n2run: --bios-image FILE or --roms DIR --game SET is required\n");
        usage(stderr);
        return 2;
    }
    return -1;
}

// Counts the VBlank-in lines the line counter passes: the counter sleeps
// between event lines, so one call may cross several lines.
struct VblankCounter {
    uint64_t count = 0;

    void install(naomi2::Board& b) {
        b.scheduler.slots[naomi2::Board::kLineSlot].callback = [this, &b](int interval, int late) {
            naomi2::Holly& h = b.holly;
            uint32_t line = h.line;
            uint32_t cpl = h.cycles_per_line;
            uint64_t total = static_cast<uint64_t>(h.line_cycles) + static_cast<uint32_t>(interval) +
                             static_cast<uint32_t>(late);
            uint32_t lines = h.lines_per_field;
            uint32_t vblank_in = h.pvr_word(naomi2::pvr::SPG_VBLANK_INT) & 0x3FF;
            int r = h.line_event(interval, late);
            if (cpl != 0 && lines != 0 && h.cycles_per_line == cpl) {
                for (uint64_t n = total / cpl; n > 0; --n) {
                    line = (line + 1) % lines;
                    if (line == vblank_in) ++count;
                }
            }
            return r;
        };
    }
};

// The EEPROM files named (none: empty); returns the exit code of a failure, else 0.
int read_eeprom_files(const Options& o, std::vector<uint8_t>& main_eeprom, std::vector<uint8_t>& serial_eeprom) {
    std::string error;
    if ((!o.main_eeprom_path.empty() && !read_file(o.main_eeprom_path, 4096, main_eeprom, error)) ||
        (!o.serial_eeprom_path.empty() && !read_file(o.serial_eeprom_path, 4096, serial_eeprom, error))) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    if (!o.main_eeprom_path.empty() && main_eeprom.size() != naomi2::Board::kEepromBytes) {
        std::fprintf(stderr, "n2run: %s is %zu bytes; a main EEPROM image is %u\n", o.main_eeprom_path.c_str(),
                     main_eeprom.size(), naomi2::Board::kEepromBytes);
        return 1;
    }
    if (!o.serial_eeprom_path.empty() && serial_eeprom.size() != naomi2::SerialEeprom::kImageBytes) {
        std::fprintf(stderr, "n2run: %s is %zu bytes; a serial EEPROM image is %u\n",
                     o.serial_eeprom_path.c_str(), serial_eeprom.size(), naomi2::SerialEeprom::kImageBytes);
        return 1;
    }

    return 0;
}

// The board of --bios-image and the EEPROM files; returns the exit code of a failure, else 0.
int board_from_files(const Options& o, std::unique_ptr<naomi2::Board>& board) {
    std::vector<uint8_t> bios, main_eeprom, serial_eeprom;
    std::string error;
    if (!read_file(o.bios_path, naomi2::Board::kBiosBytes, bios, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    if (int failed = read_eeprom_files(o, main_eeprom, serial_eeprom)) return failed;
    board = std::make_unique<naomi2::Board>(std::move(bios), serial_eeprom, main_eeprom);
    return 0;
}

}  // namespace

int run_board(int argc, char** argv) {
    Options o;
    int code = parse(argc, argv, o);
    if (code >= 0) return code;

    std::string error;
    if (!o.save_path.empty() && !check_output_folder(o.save_path, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    std::unique_ptr<naomi2::Board> board;
    if (!o.game.empty()) {
        // EEPROM files named with a set stand in for the images of its naomi2.zip.
        std::vector<uint8_t> main_eeprom, serial_eeprom;
        if (int failed = read_eeprom_files(o, main_eeprom, serial_eeprom)) return failed;
        if (!build_game_board(o.roms_dir, o.game, board, main_eeprom, serial_eeprom)) return 1;
    } else if (int failed = board_from_files(o, board)) {
        return failed;
    }
    board->reset();
    uint64_t fields = 0;
    board->field_hook = [&fields] { ++fields; };
    std::unique_ptr<GameHookRun> game_hook;
    if (!o.game.empty()) {
        game_hook = std::make_unique<GameHookRun>(*board, o.game_switches);
        game_hook->install(fields);
    }
    VblankCounter vblanks;
    vblanks.install(*board);
    if (!o.load_path.empty() && !load_snapshot_file(*board, o.load_path, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    board->cpu.idle_skip = o.idle_skip ? 1 : 0;
    std::unique_ptr<sh4::Recompiler> rec;
    // The recompiler is on unless --interp: the set's seeds for a known
    // set, the test seeds for a boot image.
    std::string rec_name = o.rec_config;
    if (rec_name.empty()) rec_name = o.game.empty() ? "test" : is_rec_config(o.game) ? o.game : "";
    if (!rec_name.empty() && !o.interp) {
        rec = make_recompiler(rec_name, rom_entry_point(board->media.rom));
        if (rec != nullptr && !o.rec_lists.empty()) {
            const sh4rec::Rec::Lists l = sh4rec::read_rec_lists(o.rec_lists);
            static_cast<sh4rec::Rec*>(rec.get())->add_seeds(l.entries, l.boots);
        }
        board->cpu.rec = rec.get();
    }
    // Every option is checked before the first output is opened: the frame
    // folder first, the WAV (a temporary until the run succeeds) last.
    naomi2::TaFrameDumper frames(o.dump_frames_dir);
    if (!o.dump_frames_dir.empty() && !frames.install(board->ta, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    PictureWriter pictures(o.pictures_dir, o.shape);
    if (!o.pictures_dir.empty() && !pictures.install(board->ta, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }
    // Without --wav the sound chip has no sample vector and appends nothing.
    std::vector<int16_t> samples;
    WavWriter wav;
    if (!o.wav_path.empty()) {
        if (!wav.open(o.wav_path, error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            return 1;
        }
        board->aica.sample_output = &samples;
    }

    // The first failed frame or picture write ends the run.
    double cpu_start = 0;
    while (fields < o.fields && frames.error().empty() && pictures.error().empty()) {
        if (o.print_cpu && fields == o.cpu_from) cpu_start = process_cpu_seconds();
        board->maple.inputs[0] = o.inputs[0];
        board->maple.inputs[1] = o.inputs[1];
        if (game_hook) game_hook->before_field();
        board->cpu.run();
        if (!o.wav_path.empty() && !wav.append(samples, error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            return 1;
        }
    }
    const double cpu_end = o.print_cpu ? process_cpu_seconds() : 0;
    if (!frames.error().empty()) {
        std::fprintf(stderr, "n2run: %s (after %" PRIu64 " fields)\n", frames.error().c_str(), fields);
        return 1;
    }
    if (!pictures.error().empty()) {
        std::fprintf(stderr, "n2run: %s (after %" PRIu64 " fields)\n", pictures.error().c_str(), fields);
        return 1;
    }
    if (!o.wav_path.empty()) {
        board->aica.sample_output = nullptr;
        if (!wav.finish(error)) {
            std::fprintf(stderr, "n2run: %s\n", error.c_str());
            return 1;
        }
    }

    if (rec != nullptr && !o.rec_lists.empty() &&
        !sh4rec::write_rec_lists(o.rec_lists, static_cast<sh4rec::Rec*>(rec.get())->recorded_lists()))
        return 1;
    if (!o.save_path.empty() && !save_snapshot_file(*board, o.save_path, error)) {
        std::fprintf(stderr, "n2run: %s\n", error.c_str());
        return 1;
    }

    std::printf("fields=%" PRIu64 "\n", fields);
    if (o.print_cpu && fields > o.cpu_from)
        std::printf("cpu_ms_per_field=%.4f\n",
                    (cpu_end - cpu_start) * 1e3 / static_cast<double>(fields - o.cpu_from));
    if (o.print_timing) {
        std::printf("vblank_in=%" PRIu64 "\n", vblanks.count);
        std::printf("scheduler_time=%" PRIu64 "\n", board->scheduler.now());
    }
    for (uint32_t a : o.peeks) std::printf("peek 0x%08" PRIX32 "=0x%08" PRIX32 "\n", a, board->read32(a));
    if (o.hash) std::printf("state=0x%016" PRIx64 "\n", naomi2::state_hash(*board));
    if (!o.wav_path.empty()) std::printf("wav_pairs=%" PRIu64 "\n", wav.pairs());
    if (!o.dump_frames_dir.empty()) std::printf("frames=%" PRIu32 "\n", frames.written());
    if (!o.pictures_dir.empty()) std::printf("pictures=%" PRIu32 "\n", pictures.written());
    return 0;
}

}  // namespace n2run
