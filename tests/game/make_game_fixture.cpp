// Writes the synthetic ROM folder of the game adaptation's n2run tests:
// naomi2.zip with the boot BIOS that copies the game image into RAM;
// vf4cart.zip whose program chip holds the 4:3 ratio at the aspect sites;
// vf4tuned.zip with its disc image, whose game file holds the base-patch
// sites' game values, a round timer of 60 and player 1's energy at 150 of
// 200. No game data: only the serials and the planted values.
//   make_game_fixture OUT_DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board/chd/chd.h"
#include "tests/board/media/cart_sets.h"
#include "tests/board/romset/iso_image.h"
#include "tests/support/chd_writer.h"
#include "tests/support/programs.h"
#include "tests/support/zip_writer.h"

QV_PROGRAM(game_fixture_boot);

namespace {

void put16(std::vector<uint8_t>& v, uint32_t o, uint16_t x) { std::memcpy(&v[o], &x, 2); }
void put32(std::vector<uint8_t>& v, uint32_t o, uint32_t x) { std::memcpy(&v[o], &x, 4); }

std::vector<uint8_t> image_with_serial(const char* serial, size_t size) {
    std::vector<uint8_t> v(size, 0);
    std::memcpy(&v[0x134], serial, 3);
    return v;
}

std::vector<uint8_t> make_pic(const std::string& name) {
    std::vector<uint8_t> pic(16384, 0x5A);
    for (size_t i = 0; i < 7; ++i) {
        pic[0x7C0 + 2 * i] = i < name.size() ? uint8_t(name[i]) : 0;
        pic[0x7E0 + 2 * i] = 7 + i < name.size() ? uint8_t(name[7 + i]) : 0;
    }
    pic[0x6EE] = 0;  // the high-density layout
    return pic;
}

// A GD-ROM whose high-density area holds GAME.BIN.
std::vector<uint8_t> make_disc(const std::vector<uint8_t>& game) {
    const std::vector<uint8_t> iso = make_iso(45000, {{.name = "GAME.BIN;1", .data = game}});
    std::vector<chdw::Track> tracks = {{1, "MODE1_RAW", 20, {}},
                                       {2, "AUDIO", 7, {}},
                                       {3, "MODE1_RAW", int(iso.size() / 2048), iso}};
    std::vector<chdw::Meta> meta;
    const std::vector<uint8_t> frames = chdw::disc_frames(tracks, meta);
    return chdw::make_chd(frames, meta, {.hunk_bytes = 19584, .unit_bytes = 2448, .codec = chd::codec_cdzs});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_game_fixture OUT_DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir + "vf4tuned", ec);

    std::vector<uint8_t> bios(qv_prog_game_fixture_boot.data,
                              qv_prog_game_fixture_boot.data + qv_prog_game_fixture_boot.size);
    const std::vector<zipw::ZipMember> bios_members = media_test::bios_members(std::move(bios));

    // vf4cart: the 4:3 ratio at its three aspect sites.
    media_test::SetOptions cart;
    cart.program = image_with_serial("BDM", 0x70000);
    for (uint32_t site : {0x20D84u, 0x693A8u, 0x619FCu}) put32(cart.program, site, 0x3FAAAAAB);

    // vf4tuned: base-patch sites, the timer the BIOS counts down, an energy bar.
    std::vector<uint8_t> tuned = image_with_serial("BHX", 0x380000);
    put16(tuned, 0x7F42A, 0x6943);
    put16(tuned, 0x206AC, 0x0708);
    put32(tuned, 0x200, 0x8C292558);
    put16(tuned, 0x292558, 60);
    put16(tuned, 0x37BA40, 150);
    put16(tuned, 0x37BB28, 200);
    for (uint32_t site : {0x2B834u, 0xB1530u, 0xAFB90u, 0xCB620u}) put32(tuned, site, 0x3FAAAAAB);

    const std::vector<zipw::ZipMember> tuned_members = {{.name = "317-0387-com.pic", .data = make_pic("GAME.BIN")}};
    const struct {
        std::string name;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"naomi2.zip", zipw::make_zip(bios_members)},
        {"vf4cart.zip", zipw::make_zip(media_test::set_members(media_test::bank_list(), cart))},
        {"vf4tuned.zip", zipw::make_zip(tuned_members)},
        {"vf4tuned/gds-0036f.chd", make_disc(tuned)},
    };
    for (const auto& f : files) {
        if (!zipw::write_file(dir + f.name, f.bytes)) {
            std::fprintf(stderr, "make_game_fixture: cannot write %s%s\n", dir.c_str(), f.name.c_str());
            return 1;
        }
    }
    return 0;
}
