#pragma once
// Where ROM sets and the program's assets are looked for, why a chosen file
// cannot be played, and the open-file dialog's shared record.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct RomCheck;
struct Settings;

// The folders searched for ROM sets, in search order (duplicates kept).
// user_roms is the data folder choice's extra folder, empty for none.
std::vector<std::string> find_roms_folders(const Settings& s, const std::string& data_folder,
                                           const std::string& user_roms);

// The assets folder: the first candidate holding ui/menu.rml, else "assets".
// The overload takes the base path the candidates start from.
std::string find_assets_folder();
std::string find_assets_folder(const std::string& base);

// Why a set cannot be played, in the user's words; "" when it can. A file
// that is there but cannot be opened is named with the reason.
std::string explain_game_not_loaded(const RomCheck& check);

// Why a set that was found cannot be loaded, in the user's words, naming the
// zip: `error` is the zip reader's or disc loader's message about `zip`.
std::string explain_load_failure(const std::string& zip, const std::string& error);

// The sets this game plays and the folders looked in (duplicates once), for
// the box that asks for a zip.
std::string sets_and_folders(const std::vector<std::string>& folders);

// The dialog's shared record: the main thread reads chosen only once done is set.
struct FileChoice {
    std::atomic<std::uint8_t> done{0};
    std::atomic<std::uint8_t> failed{0};  // the dialog could not be shown
    std::vector<std::string> chosen;
};

// The dialog's callback: paths appended (a list ending in a null entry), then
// done set. A cancel gives an empty list, a failure null.
void on_file_chosen(FileChoice& record, const char* const* paths);

// Starts the open-file dialog for a zip on its own thread, reporting through
// on_file_chosen; false when this system has no dialog to show.
bool show_rom_dialog(FileChoice& record, const std::string& filter_name = "zip");

// Where to put the ROM sets, for the log when no set was found.
std::string where_to_put_roms(const std::vector<std::string>& folders);
