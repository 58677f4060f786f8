// Writes the synthetic ROM folder of the media tests: naomi2.zip with the
// boot BIOS that G1-DMAs the cartridge into RAM, and vf4cart.zip whose
// program chip starts with the game that writes its signature; and a
// second folder whose vf4cart.zip has a chip one byte short.
//   make_media_fixture OUT_DIR BROKEN_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/board/media/cart_sets.h"
#include "tests/support/programs.h"
#include "tests/support/zip_writer.h"

QV_PROGRAM(fixture_boot_bios);
QV_PROGRAM(fixture_boot_game);

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_media_fixture OUT_DIR BROKEN_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const std::string broken = std::string(argv[2]) + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::create_directories(broken, ec);

    std::vector<uint8_t> bios(qv_prog_fixture_boot_bios.data,
                              qv_prog_fixture_boot_bios.data + qv_prog_fixture_boot_bios.size);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));

    media_test::SetOptions o;
    o.program.assign(qv_prog_fixture_boot_game.data, qv_prog_fixture_boot_game.data + qv_prog_fixture_boot_game.size);
    std::vector<media_test::ChipRow> first_rows(media_test::bank_list().begin(), media_test::bank_list().begin() + 2);
    media_test::SetOptions short_chip = o;
    short_chip.one_short = "mpr-23912.ic17s";
    const std::vector<uint8_t> bios_zip = zipw::make_zip(bios_members);
    if (!zipw::write_file(dir + "naomi2.zip", bios_zip) ||
        !zipw::write_file(dir + "vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list(), o))) ||
        !zipw::write_file(broken + "naomi2.zip", bios_zip) ||
        !zipw::write_file(broken + "vf4cart.zip", zipw::make_zip(media_test::set_members(first_rows, short_chip)))) {
        std::fprintf(stderr, "make_media_fixture: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
