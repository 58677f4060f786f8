// Writes the boot-screen set: naomi2.zip whose BIOS is the boot-screen BIOS
// (boot_screen_bios.s: 300 fields of its own picture and sound, then the
// game by the ROM header's load entry) and a vf4cart.zip of made-up chips
// whose program chip holds that header and the small game
// (boot_screen_game.s) at ROM offset 0x1000. No game data.
//   make_boot_set OUT_DIR BOOT_BIOS.bin
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/board/media/cart_sets.h"
#include "tests/support/programs.h"
#include "tests/support/zip_writer.h"

QV_PROGRAM(boot_screen_game);

namespace {

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(&v[at], &x, 4); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_boot_set OUT_DIR BOOT_BIOS.bin\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bios((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bios.empty()) {
        std::fprintf(stderr, "make_boot_set: cannot read %s\n", argv[2]);
        return 1;
    }
    // The header: the main program's load entry and the entry point.
    constexpr uint32_t kGameAt = 0x1000, kLoadLength = 0x800;
    if (qv_prog_boot_screen_game.size > kLoadLength) {
        std::fprintf(stderr, "make_boot_set: the game outgrew its load entry\n");
        return 1;
    }
    std::vector<uint8_t> program(kGameAt + kLoadLength, 0);
    put32(program, 0x360, kGameAt);
    put32(program, 0x364, 0x0C010000);
    put32(program, 0x368, kLoadLength);
    put32(program, 0x420, 0x8C010000);
    std::memcpy(&program[kGameAt], qv_prog_boot_screen_game.data, qv_prog_boot_screen_game.size);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));
    media_test::SetOptions o;
    o.program = program;
    if (!zipw::write_file(dir + "naomi2.zip", zipw::make_zip(bios_members)) ||
        !zipw::write_file(dir + "vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list(), o)))) {
        std::fprintf(stderr, "make_boot_set: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
