#pragma once
// n2run --roms DIR --game SET: the board of a supported ROM set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct RomCheck;
namespace naomi2 {
class Board;
}

namespace n2run {

// Identifies SET's zip in DIR, reads the BIOS and EEPROM images from the
// naomi2.zip beside it, builds the board and loads the game into it (not
// reset). A main or serial EEPROM image given (not empty) is used in place
// of naomi2.zip's. On failure prints the loader's message and returns false.
bool build_game_board(const std::string& roms_dir, const std::string& game, std::unique_ptr<naomi2::Board>& board,
                      const std::vector<uint8_t>& main_eeprom = {}, const std::vector<uint8_t>& serial_eeprom = {});

// What a failed identification found missing or unusable, in words.
std::string rom_check_words(const RomCheck& check);

// Identifies SET's zip in DIR into check. On failure prints why, after
// "n2run" and the command's name (who; empty for the board runs), and
// returns false.
bool check_game_set(const char* who, const std::string& roms_dir, const std::string& game, RomCheck& check);

}  // namespace n2run
