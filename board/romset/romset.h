#pragma once
// ROM sets: the supported game sets and their identification, the zip member
// reader, the BIOS and EEPROM images from naomi2.zip and the GD-ROM game file.
#include <cstdint>
#include <string>
#include <vector>

struct GameSet {
    std::string set;    // MAME set name
    std::string title;  // shown to the user
    bool gdrom = false;
};

struct GdromSet {
    const char* set;
    const char* disc;  // disc image base name, without ".chd"
    const char* pic;   // PIC data member inside the game's zip
};

enum class RomStatus : int32_t {
    ok = 0,
    not_found = 1,
    not_a_set = 2,
    no_bios = 3,
    no_disc = 4,
};

const char* rom_status_name(RomStatus s);

struct RomCheck {
    std::string path;    // the usable file; empty unless ok
    RomStatus status = RomStatus::not_found;
    std::string detail;  // the file the user must be told about; empty for ok
    std::string reason;  // why that file could not be used, in words; may be empty
};

void init_game_list();
// The five supported sets, in menu order.
const std::vector<GameSet>& game_list();
const GameSet* find_game_set(const std::string& name);
std::string set_name_of_path(const std::string& path);
const GdromSet* find_gdrom_set(const std::string& name);
RomCheck identify_rom_file(const std::string& path, const GameSet*& found);
RomCheck scan_rom_files(const GameSet& game, const std::vector<std::string>& dirs,
                        const std::string& explicit_path);
bool try_rom_file(const std::string& path, RomCheck& result, bool& failure_kept);

// Everything up to and including the last '/' or '\'; `none` when there is neither.
std::string path_directory(const std::string& path, const std::string& none);

enum class ZipStatus { ok, failed, wrong_size };

// One member of a zip, stored or deflated, that must be `expected` bytes:
// a member recording another size is refused before anything is read
// (wrong_size, with the recorded size in *recorded_size when given), at most
// expected + 1 bytes are ever inflated, and the member's CRC-32 is checked.
// On failure `out` is empty and `error` holds the reason; on success `error`
// is left as it was.
ZipStatus read_zip_member(std::vector<uint8_t>& out, const std::string& zip_path, const std::string& member,
                          size_t expected, std::string& error, uint64_t* recorded_size = nullptr);

struct BiosImages {
    std::vector<uint8_t> bios;
    std::vector<uint8_t> serial_eeprom;
    std::vector<uint8_t> main_eeprom;
    std::string error;
    std::string bios_zip;
};

namespace naomi2 {

// BIOS, serial EEPROM and main EEPROM from the naomi2.zip beside `game_zip`.
bool load_bios_and_eeproms(BiosImages& images, const std::string& game_zip);
// After the game is loaded: true when images.bios now holds another BIOS that
// replaces the board's. The game image's flags byte may be changed.
bool choose_bios_member(BiosImages& images, std::vector<uint8_t>& game_image);

// Where the disc image of a GD-ROM set's zip may lie, in the order tried:
// in the set's folder, then beside the zip. Empty for other sets.
std::vector<std::string> gdrom_disc_paths(const std::string& game_zip);

// The game file of a GD-ROM set, read from its CHD disc image.
void load_gdrom_game(std::vector<uint8_t>& out, const std::string& game_zip, std::string& error);

}  // namespace naomi2
