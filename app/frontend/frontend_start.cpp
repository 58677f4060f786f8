// Start-up from the data folder to the board reset, and the game's saves
// (see frontend_start.h).
#include "app/frontend/frontend_start.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/frontend/frontend_game.h"
#include "app/frontend/frontend_rules.h"
#include "app/frontend/frontend_signals.h"
#include "app/data/rom_folders.h"
#include "app/version.h"
#include "base/make_folder.h"
#include "base/safe_file.h"
#include "board/board.h"
#include "board/media/game_loading.h"
#include "board/romset/romset.h"
#include "cpu/rec/rec.h"
#include "cpu/rec/rec_lists.h"
#include "game/vf4.h"
#include "plat/files.h"

namespace frontend {

namespace {

bool env_set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A path as typed, made absolute against the folder the program was
// started in, so that settings.ini's copy holds from any folder.
std::string absolute_path(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The set's file: the command line's zip, else the remembered zip and the
// ROM folders. On failure the reason is in `why`.
bool identify(Startup& st, const std::string& zip, RomCheck& check, std::string& why) {
    const GameSet* set = nullptr;
    if (!zip.empty()) {
        check = identify_rom_file(zip, set);
    } else {
        set = find_game_set(st.settings.game);
        if (!set) set = &game_list().front();
        auto z = st.settings.zips.find(set->set);
        check = scan_rom_files(*set, find_roms_folders(st.settings, st.data_folder, st.choice.user_roms),
                               z == st.settings.zips.end() ? "" : z->second);
    }
    if (check.status == RomStatus::ok && set) {
        st.set = set->set;
        st.zip = absolute_path(check.path);
        return true;
    }
    why = explain_game_not_loaded(check);
    if (why.empty()) why = std::string(rom_status_name(check.status)) + " " + check.detail;
    return false;
}

// The BIOS, the EEPROMs and the game's ROMs of the identified set into a
// new board; false with the reason in `why` and no board.
bool load_set(Startup& st, BiosImages& images, std::string& why) {
    images = BiosImages{};
    if (!naomi2::load_bios_and_eeproms(images, st.zip)) {
        std::fprintf(stderr, "roms: %s\n", images.error.c_str());
        why = explain_load_failure(images.bios_zip, images.error);
        return false;
    }
    st.board = std::make_unique<naomi2::Board>(images.bios, images.serial_eeprom, images.main_eeprom);
    if (!naomi2::load_game_roms(st.board->media, st.zip)) {
        std::fprintf(stderr, "roms: %s\n", st.board->media.error.c_str());
        why = explain_load_failure(st.zip, st.board->media.error);
        st.board.reset();
        return false;
    }
    return true;
}

// Where a failed search looked: the named zip's folder, else the ROM folders.
std::vector<std::string> looked_in(const Startup& st, const std::string& zip) {
    if (!zip.empty()) return {path_directory(zip, "./")};
    return find_roms_folders(st.settings, st.data_folder, st.choice.user_roms);
}

// No usable set, for whatever reason: the reason and where to put a set go
// to the log; on a desktop a message box says them and offers the file
// chooser. With OMBREL_NO_DIALOGS the program ends after the log lines.
// Returns the chosen zip, or empty to end.
std::string ask_for_zip(const std::string& why, const std::vector<std::string>& folders) {
    std::fprintf(stderr, "roms: %s\n", why.c_str());
    std::fprintf(stderr, "roms: %s\n", where_to_put_roms(folders).c_str());
    if (env_set("OMBREL_NO_DIALOGS")) return {};
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Choose..."},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Quit"},
    };
    const std::string text = why + "\n\n" + sets_and_folders(folders) + "\n\nChoose the game's zip file?";
    const SDL_MessageBoxData box{SDL_MESSAGEBOX_INFORMATION, nullptr, "Quorvane", text.c_str(), 2, buttons, nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "roms: no message box here (%s)\n", SDL_GetError());
        return {};
    }
    // Quit, or a box closed without an answer.
    if (pressed != 1) return {};
    FileChoice choice;
    if (!show_rom_dialog(choice)) {
        std::fprintf(stderr, "roms: no file chooser here (zenity or kdialog)\n");
        return {};
    }
    while (!choice.done.load()) {
        SDL_PumpEvents();
        SDL_Delay(10);
    }
    if (choice.failed.load()) std::fprintf(stderr, "roms: the file chooser failed\n");
    return choice.chosen.empty() ? std::string() : choice.chosen.front();
}

std::string rec_lists_path(const std::string& set_folder) { return set_folder + "/reclists.txt"; }

std::unique_ptr<sh4::Recompiler> make_rec_for(const std::string& set, uint32_t entry, const std::string& lists) {
    const sh4rec::Config* c = sh4rec::config_for_set(set);
    if (!c) return nullptr;
    auto rec = std::make_unique<sh4rec::Rec>(*c);
    rec->entry_point = entry;
    // What earlier runs recorded: a missing file is empty, a damaged one
    // is passed over with a log line.
    const sh4rec::Rec::Lists l = sh4rec::read_rec_lists(lists);
    rec->add_seeds(l.entries, l.boots);
    return rec;
}

}  // namespace

Startup::~Startup() {
    board.reset();
    if (sdl_started) SDL_Quit();
}

void redirect_log(const std::string& data_folder, bool log_on, const std::string& first_line) {
    if (env_set("OMBREL_NO_LOG_FILE") || isatty(STDERR_FILENO)) {
        std::fputs(first_line.c_str(), stderr);
        return;
    }
    const std::string base = data_folder + "/log";
    if (log_on)
        for (int i = 3; i >= 1; --i) {
            const std::string from = i == 1 ? base + ".txt" : base + "." + std::to_string(i - 1) + ".txt";
            if (plat::exists(from)) plat::rename_path(from, base + "." + std::to_string(i) + ".txt");
        }
    // dup2 keeps standard error as it was when the file cannot be opened.
    const std::string path = log_on ? base + ".txt" : "/dev/null";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "%slog: cannot open %s: %s\n", first_line.c_str(), path.c_str(), std::strerror(errno));
        return;
    }
    // The first line tells whether the log can be written at all (a full
    // disk takes the file but none of its lines); if not, the log stays on
    // standard error with the reason, and no empty file is left.
    const ssize_t n = ::write(fd, first_line.data(), first_line.size());
    if (n != ssize_t(first_line.size())) {
        const int err = n < 0 ? errno : ENOSPC;
        ::close(fd);
        if (log_on) ::unlink(path.c_str());
        std::fprintf(stderr, "%slog: cannot write %s: %s\n", first_line.c_str(), path.c_str(), std::strerror(err));
        return;
    }
    std::fflush(stderr);
    dup2(fd, STDERR_FILENO);
    ::close(fd);
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
}

int start_up(const std::vector<std::string>& args, Startup& st) {
    // Data folder, settings.ini, the log, then the command line.
    {
        data_folder::Inputs in = data_folder::front_end_inputs();
        data_folder::System sys = data_folder::real_system(data_folder::os_kind(std::getenv("VF_DATA_OS")));
        data_folder::choose(st.choice, in, sys);
    }
    st.data_folder = st.choice.data_folder;
    plat::create_directory(st.data_folder);
    Settings& s = st.settings;
    apply_device_defaults(s);
    std::string refused_ini, refused_txt;
    std::vector<std::string> settings_notes;  // for the log, once it is open
    const bool had_ini = read_settings(st.data_folder, s, &refused_ini, &settings_notes);
    std::string error;
    // Help and a usage error are answered before the log is opened, so
    // they never push a real log out.
    {
        Settings scratch = s;
        LaunchOptions o;
        if (!parse_command_line(args, scratch, o, error)) {
            std::fprintf(stderr, "quorvane: %s\n%s", error.c_str(), usage_text());
            return 2;
        }
        if (o.help) {
            std::fputs(usage_text(), stdout);
            return 0;
        }
    }
    redirect_log(st.data_folder, s.log,
                 "quorvane " + std::string(build_version()) + ": data folder " + st.data_folder + "\n");
    if (!refused_ini.empty()) std::fprintf(stderr, "settings: %s; the defaults are used\n", refused_ini.c_str());
    for (const std::string& note : settings_notes) std::fprintf(stderr, "settings: %s\n", note.c_str());
    if (!had_ini && read_legacy_settings(st.data_folder, s, &refused_txt))
        std::fprintf(stderr, "settings: read the older settings.txt\n");
    if (!refused_txt.empty()) std::fprintf(stderr, "settings: %s; not read\n", refused_txt.c_str());
    for (const std::string& line : st.choice.notes) std::fprintf(stderr, "%s\n", line.c_str());
    // Now for real, over the older settings when they were read; the
    // arguments passed the check above.
    const std::string roms_before = s.roms;
    parse_command_line(args, s, st.launch, error);
    // A ROM folder typed on the command line is kept as an absolute path.
    if (s.roms != roms_before) s.roms = absolute_path(s.roms);
    apply_unchosen_scale(s);
    // --cpu-render is for this run only (never saved); the CPU raster is
    // the only one this build has.

    // SDL: video, audio, pads.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    Uint32 sub = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;
    if (!st.launch.no_sound) sub |= SDL_INIT_AUDIO;
    if (SDL_Init(sub) != 0) {
        std::fprintf(stderr, "quorvane: SDL could not start: %s\n", SDL_GetError());
        return 1;
    }
    st.sdl_started = true;
    catch_quit_signals();

    // The ROM identification loop: a set that is missing, incomplete or
    // damaged is asked for again the same way.
    init_game_list();
    RomCheck check;
    BiosImages images;
    std::string zip = absolute_path(st.launch.zip);
    std::string why;
    while (!identify(st, zip, check, why) || !load_set(st, images, why)) {
        zip = absolute_path(ask_for_zip(why, looked_in(st, zip)));
        if (zip.empty()) {
            std::fprintf(stderr, "quorvane: no game to play; ending\n");
            return 1;
        }
    }
    s.game = st.set;
    s.zips[st.set] = st.zip;
    st.set_folder = st.data_folder + "/" + st.set;
    naomi2::Board& b = *st.board;
    if (naomi2::choose_bios_member(images, b.media.rom)) b.bios = images.bios;
    const std::vector<uint8_t>& rom = b.media.rom;
    b.aica.music_threshold = naomi2::vf4_music_address(rom.data(), rom.data() + rom.size());
    b.aica.music_volume = s.music_volume * 256 / 100;
    b.aica.effects_volume = s.effects_volume * 256 / 100;
    const bool noon = s.card_panels && s.card_style < 2 && naomi2::vf4_gdrom_class(b) == 2;
    b.aica.clock_seed = clock_seed(std::getenv("VF4_CLOCK"), naomi2::Aica::seed_rtc(), noon);
    b.reset();
    const bool saved_before = load_backup(b, st);
    // The play style and cabinet as set now, kept over later resets. A
    // set's first start gets the block its game would make from its own
    // defaults, so that PC is free play from the start.
    if (apply_play_style(b, s, !saved_before)) std::memcpy(b.main_eeprom, b.maple.eeprom, sizeof b.main_eeprom);

    // The recompiler unless --interp.
    const uint32_t entry = rom.size() >= 0x424 ? uint32_t(rom[0x420]) | uint32_t(rom[0x421]) << 8 |
                                                     uint32_t(rom[0x422]) << 16 | uint32_t(rom[0x423]) << 24
                                               : 0;
    if (!st.launch.interp) {
        const std::string set = st.set, lists = rec_lists_path(st.set_folder);
        st.make_rec = [set, entry, lists] { return make_rec_for(set, entry, lists); };
        st.rec = st.make_rec();
    }
    std::fprintf(stderr, "game: %s from %s, %s\n", st.set.c_str(), st.zip.c_str(),
                 st.rec ? "recompiled" : "interpreted");
    return -1;
}

bool save_backup(naomi2::Board& board, Startup& st) {
    const bool e = save_backup_file(st.eeprom_file, board.maple.eeprom);
    const bool r = save_backup_file(st.sram_file, board.sram);
    if (e && r) std::fprintf(stderr, "quitting: eeprom.bin and sram.bin saved in %s\n", st.set_folder.c_str());
    return e && r;
}

bool save_rec_lists(const sh4::Recompiler* rec, const Startup& st) {
    const auto* r = dynamic_cast<const sh4rec::Rec*>(rec);
    if (!r) return true;
    return save_rec_lists_file(rec_lists_path(st.set_folder), r->recorded_lists());
}

bool save_rec_lists_file(const std::string& path, const sh4rec::Rec::Lists& lists, const SaveFileOps& ops) {
    return make_folder_for_save(path) && sh4rec::write_rec_lists(path, lists, ops);
}

bool load_backup(naomi2::Board& board, Startup& st) {
    static_assert(sizeof board.maple.eeprom == 128 && sizeof board.sram == 32768);
    st.eeprom_file.path = st.set_folder + "/eeprom.bin";
    st.sram_file.path = st.set_folder + "/sram.bin";
    const bool eeprom_read = read_backup_file(st.eeprom_file, board.maple.eeprom);
    if (eeprom_read) std::memcpy(board.main_eeprom, board.maple.eeprom, sizeof board.main_eeprom);  // kept over resets
    read_backup_file(st.sram_file, board.sram);
    return eeprom_read;
}

void write_arcade_values(naomi2::Board& board, ArcadePending& a, const char* line) {
    if (!a.changed) return;
    const std::vector<uint8_t>& rom = board.media.rom;
    if (naomi2::game_settings_write(rom.data(), rom.data() + rom.size(), board.sram, a.values))
        std::fprintf(stderr, "%s\n", line);
    a.changed = false;
}

bool apply_play_style(naomi2::Board& board, const Settings& s, bool first_start) {
    // Another game's block, as a saved eeprom.bin may hold, is left for the
    // game to make; on a set's first start there is nothing of the game's
    // to keep and the block is built from its defaults.
    const std::vector<uint8_t>& rom = board.media.rom;
    if (rom.size() < 0x138) return false;
    if (!first_start && std::memcmp(naomi2::system_block(board) + 3, rom.data() + 0x134, 4) != 0) return false;
    if (!naomi2::game_settings_defaults(board, !s.arcade, s.cabinet_players)) return false;
    std::fprintf(stderr, "game: %s play style, %d-player cabinet\n", s.arcade ? "arcade" : "PC",
                 s.cabinet_players == 1 ? 1 : 2);
    return true;
}

void restart_game(GameThread& game, naomi2::Board& board, Startup& st, ArcadePending* arcade) {
    if (!game.hold()) return;
    if (arcade) write_arcade_values(board, *arcade, "Arcade: the game's settings changed, saved for its start");
    apply_play_style(board, st.settings);
    save_backup(board, st);
    std::vector<uint8_t> sram(board.sram, board.sram + sizeof board.sram);
    std::memcpy(board.main_eeprom, board.maple.eeprom, sizeof board.main_eeprom);
    board.reset();
    std::memcpy(board.sram, sram.data(), sram.size());
    game.generation.fetch_add(1);
    game.booting = 1;
    std::fprintf(stderr, "game: restarted\n");
    game.release();
}

}  // namespace frontend
