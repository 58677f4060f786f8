// Writes the preview's stand-in set into OUT_DIR: naomi2.zip whose boot ROM
// is the stand-in game (preview_standin.s), and a vf4evoct.zip of made-up
// chips whose program chip holds only what the game adaptation's queries
// look for: the serial "BFB", the look stub word and the look patch sites
// at their game words, player 1 present, both fighters' positions, a small
// item table and the title scene. No game data.
//   make_preview_fixture OUT_DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/board/media/cart_sets.h"
#include "tests/support/programs.h"
#include "tests/support/zip_writer.h"

QV_PROGRAM(preview_standin);

namespace {

void put16(std::vector<uint8_t>& v, uint32_t o, uint16_t x) { std::memcpy(&v[o], &x, 2); }
void put32(std::vector<uint8_t>& v, uint32_t o, uint32_t x) { std::memcpy(&v[o], &x, 4); }
void putf(std::vector<uint8_t>& v, uint32_t o, float x) { std::memcpy(&v[o], &x, 4); }

std::vector<uint8_t> program_chip() {
    std::vector<uint8_t> p(0x400000, 0);
    std::memcpy(&p[0x134], "BFB", 3);
    put32(p, 0x19D38, 0xE000000B);  // the stub the look patch needs
    const struct {
        uint32_t at;
        uint16_t word;
    } code[] = {{0xAF758, 0x8B04}, {0xAF782, 0xD01A}, {0xAF790, 0xD016}, {0xAD620, 0xD059}, {0xAD638, 0x8B07}};
    for (const auto& c : code) put16(p, c.at, c.word);
    put32(p, 0xAF808, 0x0C2711A4);
    put32(p, 0xAD7A8, 0x0C334118);
    put32(p, 0x134218, 1);  // player 1's presence bit ...
    put32(p, 0x241BE8, 1);  // ... in the presence word; player 2 absent
    put32(p, 0x1F3184, 20);  // the title
    // The two fighters' objects, two units apart on the x axis.
    put32(p, 0x25CE18, 0x8C380000);
    put32(p, 0x25CE1C, 0x8C381000);
    putf(p, 0x380000 + 164, -1.0f);
    putf(p, 0x381000 + 164, 1.0f);
    // Every fighter: item 1 on the head, item 2 on the upper body.
    for (uint32_t f = 0; f < 16; ++f) {
        const uint32_t header = 0x28A078 + 0x10 * f, entries = 0x390000 + 0x40 * f;
        put32(p, header, 2 * 12);
        put32(p, header + 4, 0x0C000000 + entries);
        p[entries] = 0;
        put32(p, entries + 4, 1);
        p[entries + 12] = 2;
        put32(p, entries + 12 + 4, 1);
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_preview_fixture OUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::vector<uint8_t> bios(qv_prog_preview_standin.data, qv_prog_preview_standin.data + qv_prog_preview_standin.size);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));
    media_test::SetOptions cart;
    cart.program = program_chip();
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"naomi2.zip", zipw::make_zip(bios_members)},
        {"vf4evoct.zip", zipw::make_zip(media_test::set_members(media_test::m2_list(), cart))},
    };
    for (const auto& f : files)
        if (!zipw::write_file(dir + f.name, f.bytes)) {
            std::fprintf(stderr, "make_preview_fixture: cannot write %s%s\n", dir.c_str(), f.name.c_str());
            return 1;
        }
    return 0;
}
