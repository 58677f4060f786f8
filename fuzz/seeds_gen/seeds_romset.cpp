// Seeds of the ROM-set fuzzers, made with the tests' builders: zips whose
// members have the sizes the zip fuzzer asks for, and GD-ROM discs in CHD
// images whose file system leads to a game file, in both layouts.
#include <cstring>
#include <string>

#include "board/chd/chd.h"
#include "fuzz/seeds_gen/seeds.h"
#include "tests/board/romset/iso_image.h"
#include "tests/support/chd_writer.h"
#include "tests/support/zip_writer.h"

namespace fuzz_seeds {
namespace {

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::uint8_t(i * 7 + seed + (i >> 11));
    return v;
}

// A disc of track 1 (`low`, from sector 0), an audio track and track 3
// (`high`, from sector 45,000), as the GD-ROM tests build one.
Bytes disc(const Bytes& low, const Bytes& high, std::uint32_t codec, std::uint32_t hunk_bytes = 19584) {
    std::vector<chdw::Track> tracks;
    auto frames = [](const Bytes& v) { return v.size() / 2048 ? int(v.size() / 2048) : 20; };
    tracks.push_back({1, "MODE1_RAW", frames(low), low});
    tracks.push_back({2, "AUDIO", 7, {}});
    if (!high.empty())
        tracks.push_back({3, "MODE1_RAW", frames(high), high});
    std::vector<chdw::Meta> meta;
    const Bytes logical = chdw::disc_frames(tracks, meta);
    chdw::Options o{.hunk_bytes = hunk_bytes, .unit_bytes = 2448, .codec = codec};
    return chdw::make_chd(logical, meta, o);
}

// The usual high-density disc: GAME.BIN, INDIR.DAT naming it, a directory.
Bytes high_iso(const Bytes& game) {
    Bytes indirect(256, 0);
    std::memcpy(&indirect[192], "GAME.BIN", 8);
    return make_iso(45000, {{.name = "GAME.BIN;1", .data = game},
                            {.name = "INDIR.DAT;1", .data = indirect},
                            {.name = "SUB", .directory = true}});
}

Bytes low_rom_iso(const Bytes& rom) {
    return make_iso(0, {{.dir = "ROM", .name = "ROM.BIN;1", .data = rom}, {.name = "ROM.BIN;1", .data = pattern(300, 1)}});
}

// The gdrom fuzzer's input: the PIC's layout flag, its 14-byte name, the disc.
Bytes gdrom_input(bool rom_layout, const std::string& name, const Bytes& chd) {
    Bytes out(15, 0);
    out[0] = rom_layout ? 1 : 0;
    for (std::size_t i = 0; i < name.size() && i < 14; ++i)
        out[1 + i] = std::uint8_t(name[i]);
    out.insert(out.end(), chd.begin(), chd.end());
    return out;
}

}  // namespace

Seeds romset_zip() {
    // The members the fuzzer asks for, at their sizes.
    const Bytes a = pattern(16, 3), big = pattern(0x200000, 5), pic = pattern(16384, 9);
    return {
        {"deflated", zipw::make_zip({{.name = "a", .data = a},
                                     {.name = "epr-23608c.ic27", .data = big},
                                     {.name = "317-0314-com.pic", .data = pic}})},
        {"stored", zipw::make_zip({{.name = "a", .data = a, .method = 0},
                                   {.name = "317-0314-com.pic", .data = pic, .method = 0}})},
        {"stored_big", zipw::make_zip({{.name = "epr-23608c.ic27", .data = big, .method = 0}})},
        {"bad_crc", zipw::make_zip({{.name = "a", .data = a, .crc = 0x12345678}})},
    };
}

Seeds romset_chd() {
    const Bytes game = pattern(5000, 1);
    return {
        {"gdrom_cdzs", disc({}, high_iso(game), chd::codec_cdzs)},
        {"gdrom_cdzl", disc({}, high_iso(game), chd::codec_cdzl)},
        {"gdrom_low", disc(low_rom_iso(pattern(3000, 4)), {}, chd::codec_cdzs)},
        {"gdrom_stored", disc({}, high_iso(pattern(1000, 2)), 0)},
    };
}

Seeds romset_gdrom() {
    const Bytes game = pattern(5000, 1);
    return {
        {"direct", gdrom_input(false, "GAME.BIN", disc({}, high_iso(game), chd::codec_cdzs))},
        {"indirect", gdrom_input(false, "INDIR.DAT", disc({}, high_iso(game), chd::codec_cdzl))},
        {"rom_layout", gdrom_input(true, "IGNORED", disc(low_rom_iso(pattern(3000, 4)), {}, chd::codec_cdzs))},
        {"long_name", gdrom_input(false, "ABCDEFGHIJKLMN",
                                  disc({}, make_iso(45000, {{.name = "ABCDEFGHIJKLMN;1", .data = game}}), 0))},
    };
}

}  // namespace fuzz_seeds
