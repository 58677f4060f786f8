#pragma once
// Start-up, from the data folder to the board reset: what the program
// needs before the window opens, and the game's saves.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/data/data_folder.h"
#include "app/frontend/frontend_backup.h"
#include "app/frontend/frontend_options.h"
#include "app/settings/settings.h"
#include "cpu/rec/rec.h"
#include "game/vf4.h"

namespace naomi2 {
class Board;
}
namespace sh4 {
class Recompiler;
}

namespace frontend {

class GameThread;

struct Startup {
    data_folder::Choice choice;
    std::string data_folder;
    Settings settings;
    LaunchOptions launch;
    std::string set;       // the running set's name
    std::string zip;       // its file
    std::string set_folder;  // eeprom.bin and sram.bin live here
    BackupFile eeprom_file{.path = {}, .size = 128, .aside = {}}, sram_file{.path = {}, .size = 32768, .aside = {}};
    std::unique_ptr<naomi2::Board> board;
    std::unique_ptr<sh4::Recompiler> rec;
    std::function<std::unique_ptr<sh4::Recompiler>()> make_rec;
    bool relaunch_requested = false;
    bool sdl_started = false;
    ~Startup();
};

// Sends standard error to log.txt in the folder (older logs move to
// log.1.txt .. log.3.txt) unless it is a terminal or OMBREL_NO_LOG_FILE is
// set; with the log off, to /dev/null. first_line is written first, and
// through it a log that cannot be written (a full disk) is told on standard
// error, which then stays as it was.
void redirect_log(const std::string& data_folder, bool log_on, const std::string& first_line);

// Runs the start-up order; -1 to go on, else the exit status.
int start_up(const std::vector<std::string>& args, Startup& st);

// eeprom.bin (the I/O board's 128 bytes) and sram.bin (32 KiB), each written
// whole; a file refused at the start is moved aside first.
bool save_backup(naomi2::Board& board, Startup& st);
// The recompiler's recorded entry and boot lists, reclists.txt beside the
// backup memory, so the next start compiles that code at its first build.
bool save_rec_lists(const sh4::Recompiler* rec, const Startup& st);
// The lists into the set's folder, made first when it is not there; false
// with the reason in the log.
bool save_rec_lists_file(const std::string& path, const sh4rec::Rec::Lists& lists, const SaveFileOps& ops = {});
// Reads them back after a reset; a file of the wrong size (or no regular
// file) is not read and kept for the first save to move aside.
// True when eeprom.bin was read (the set has been started before).
bool load_backup(naomi2::Board& board, Startup& st);
// The Arcade settings page's values, held until the menu closes.
struct ArcadePending {
    naomi2::GameSettings values;
    bool changed = false;  // edited and not yet written
    bool read_ok = false;  // the last read from the backup memory worked
};
// Writes changed values into the backup memory (with the game's thread
// held or stopped), logs the line and lowers `changed`.
void write_arcade_values(naomi2::Board& board, ArcadePending& a, const char* line);
// The play style and cabinet into the game's system block, once the game
// has made it, or built from the game's defaults on a set's first start
// (nothing saved yet); true when it changed.
bool apply_play_style(naomi2::Board& board, const Settings& s, bool first_start = false);
// F3 and the menus: hold the game, write pending arcade values, save,
// reset keeping the backup memory with the play style and cabinet now set,
// go on.
void restart_game(GameThread& game, naomi2::Board& board, Startup& st, ArcadePending* arcade = nullptr);

}  // namespace frontend
