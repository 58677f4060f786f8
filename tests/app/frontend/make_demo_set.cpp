// Writes the front end's demo set: naomi2.zip whose BIOS is the demo BIOS
// (a strip coloured by player 1's switches and a square wave) and a
// vf4cart.zip of made-up chips (the BIOS never starts the game).
//   make_demo_set OUT_DIR DEMO_BIOS.bin
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/board/media/cart_sets.h"
#include "tests/support/zip_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_demo_set OUT_DIR DEMO_BIOS.bin\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::ifstream in(argv[2], std::ios::binary);
    std::vector<uint8_t> bios((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bios.empty()) {
        std::fprintf(stderr, "make_demo_set: cannot read %s\n", argv[2]);
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));
    if (!zipw::write_file(dir + "naomi2.zip", zipw::make_zip(bios_members)) ||
        !zipw::write_file(dir + "vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list())))) {
        std::fprintf(stderr, "make_demo_set: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
