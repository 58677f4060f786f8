// Writes the net set for the online process runs: naomi2.zip whose BIOS is
// the G1-DMA boot BIOS, and a vf4cart.zip whose cartridge image starts with
// the synthetic game ZZZ, which the BIOS copies and starts.
//   make_net_set OUT_DIR BIOS.bin GAME.bin
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/board/media/cart_sets.h"
#include "tests/support/zip_writer.h"

namespace {

std::vector<uint8_t> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_net_set OUT_DIR BIOS.bin GAME.bin\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::vector<uint8_t> bios = read_all(argv[2]);
    const std::vector<uint8_t> game = read_all(argv[3]);
    if (bios.empty() || game.empty()) {
        std::fprintf(stderr, "make_net_set: cannot read the BIOS or the game\n");
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));
    media_test::SetOptions o;
    o.program = game;
    if (!zipw::write_file(dir + "naomi2.zip", zipw::make_zip(bios_members)) ||
        !zipw::write_file(dir + "vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list(), o)))) {
        std::fprintf(stderr, "make_net_set: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
