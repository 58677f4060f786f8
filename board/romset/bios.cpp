// The BIOS and the two EEPROM images from naomi2.zip, and the choice of
// another BIOS from the game's header flags when VF4_JAPAN_BIOS asks for it.
#include <cstdio>
#include <cstdlib>

#include "board/romset/romset.h"

namespace naomi2 {
namespace {

constexpr size_t bios_bytes = 0x200000;
constexpr size_t serial_eeprom_bytes = 132;
constexpr size_t main_eeprom_bytes = 128;
constexpr size_t game_flags_offset = 0x428;
constexpr uint8_t flag_default_bios = 0x04;

}  // namespace

bool load_bios_and_eeproms(BiosImages& images, const std::string& game_zip) {
    images.bios_zip = path_directory(game_zip, "") + "naomi2.zip";
    const char* bios_member = "epr-23608c.ic27";
    uint64_t size = 0;
    if (read_zip_member(images.bios, images.bios_zip, bios_member, bios_bytes, images.error, &size) ==
        ZipStatus::wrong_size)
        images.error = std::string("BIOS has the wrong size: ") + bios_member + " is " + std::to_string(size) +
                       " bytes, expected " + std::to_string(bios_bytes);
    if (images.bios.empty()) return false;
    read_zip_member(images.serial_eeprom, images.bios_zip, "x76f100_eeprom.bin", serial_eeprom_bytes,
                    images.error);
    if (images.serial_eeprom.empty()) return false;
    read_zip_member(images.main_eeprom, images.bios_zip, "main_eeprom.bin", main_eeprom_bytes, images.error);
    return !images.main_eeprom.empty();
}

bool choose_bios_member(BiosImages& images, std::vector<uint8_t>& game_image) {
    if (game_image.size() < 0x500) return false;
    const uint8_t f = game_image[game_flags_offset];
    if (f & flag_default_bios) return false;
    if (!std::getenv("VF4_JAPAN_BIOS")) {
        game_image[game_flags_offset] = uint8_t(f | flag_default_bios);
        return false;
    }
    const char* member = (f & 1) ? "epr-23605c.ic27" : (f & 2) ? "epr-23607b.ic27" : nullptr;
    if (!member) return false;
    std::vector<uint8_t> bios;
    std::string error;
    if (read_zip_member(bios, images.bios_zip, member, bios_bytes, error) != ZipStatus::ok) {
        // Fall back to the default BIOS, marked as when no other is asked for.
        std::fprintf(stderr, "bios: VF4_JAPAN_BIOS: %s; keeping epr-23608c.ic27\n", error.c_str());
        game_image[game_flags_offset] = uint8_t(f | flag_default_bios);
        return false;
    }
    images.bios = std::move(bios);
    return true;
}

}  // namespace naomi2
