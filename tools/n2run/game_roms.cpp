// n2run --roms DIR --game SET: identify the set, load the BIOS and the game
// through the ROM-set loaders into a new board.
#include "tools/n2run/game_roms.h"

#include <cstdio>

#include "board/board.h"
#include "board/media/game_loading.h"
#include "board/romset/romset.h"

namespace n2run {

// The reason, when there is one, becomes a ": ..." tail. For not_found it also picks the wording:
// without a reason the zip "was not found", with one it "cannot be used: ...".
std::string rom_check_words(const RomCheck& check) {
    const std::string why = check.reason.empty() ? "" : ": " + check.reason;
    switch (check.status) {
        case RomStatus::ok: return "the set is complete";
        case RomStatus::not_found:
            return "the game's zip " + check.detail + (why.empty() ? " was not found" : " cannot be used" + why);
        case RomStatus::not_a_set: return check.detail + " is not one of the supported sets";
        case RomStatus::no_bios: return "the BIOS set " + check.detail + " is missing beside the game's zip" + why;
        case RomStatus::no_disc:
            return "the disc image " + check.detail + " is in neither the set's folder nor beside its zip" + why;
    }
    return "the set cannot be used";
}

// An empty who drops the space too, giving "n2run: " instead of "n2run name: "; it must not be
// null. For an unknown set, check is left untouched.
bool check_game_set(const char* who, const std::string& roms_dir, const std::string& game, RomCheck& check) {
    const char* gap = *who ? " " : "";
    // The list has to be filled before find_game_set can search it.
    init_game_list();
    const GameSet* set = find_game_set(game);
    if (!set) {
        std::fprintf(stderr, "n2run%s%s: %s is not a supported set\n", gap, who, game.c_str());
        return false;
    }
    check = scan_rom_files(*set, {roms_dir}, "");
    if (check.status != RomStatus::ok) {
        std::fprintf(stderr, "n2run%s%s: %s\n", gap, who, rom_check_words(check).c_str());
        return false;
    }
    return true;
}

bool build_game_board(const std::string& roms_dir, const std::string& game, std::unique_ptr<naomi2::Board>& board,
                      const std::vector<uint8_t>& main_eeprom, const std::vector<uint8_t>& serial_eeprom) {
    RomCheck check;
    if (!check_game_set("", roms_dir, game, check)) return false;
    BiosImages images;
    if (!naomi2::load_bios_and_eeproms(images, check.path)) {
        std::fprintf(stderr, "n2run: %s\n", images.error.c_str());
        return false;
    }
    // An empty vector means keep the loaded contents. Replace them before the board is built,
    // since it is constructed from images.
    if (!main_eeprom.empty()) images.main_eeprom = main_eeprom;
    if (!serial_eeprom.empty()) images.serial_eeprom = serial_eeprom;
    // The constructor takes the serial EEPROM first, the reverse of this function's parameters.
    board = std::make_unique<naomi2::Board>(images.bios, images.serial_eeprom, images.main_eeprom);
    if (!naomi2::load_game_roms(board->media, check.path)) {
        // Print before the reset, because the message lives in the board that is about to be
        // destroyed. The caller then gets a null board.
        std::fprintf(stderr, "n2run: %s\n", board->media.error.c_str());
        board.reset();
        return false;
    }
    // This choice needs the game's ROM, so it can only follow loading; the BIOS given at
    // construction is then replaced.
    if (naomi2::choose_bios_member(images, board->media.rom)) board->bios = images.bios;
    return true;
}

}  // namespace n2run
