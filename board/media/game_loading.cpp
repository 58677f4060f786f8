// Loading the game into the media board: the game file from the disc of a
// GD-ROM set, or a cartridge's ROM chips from the zip laid out at fixed
// offsets in one image.
#include <algorithm>
#include <cstring>

#include "board/media/game_loading.h"
#include "board/media/media_board.h"
#include "board/romset/romset.h"

namespace naomi2 {

namespace {

struct Chip {
    const char* member;
    uint32_t offset;
    uint32_t size;
    bool interleaved;  // each 16-bit word at offset + 4 x its index
};

constexpr const char* kM2Probe = "epr-23785.ic22";
constexpr uint32_t kM2ImageBytes = 0xB800000;
constexpr uint32_t kImageBytes = 0xB000000;

// The m2 layout: the program chip, then eleven 16 MB mask chips.
constexpr Chip kM2Chips[] = {
    {"epr-23785.ic22", 0x0000000, 0x400000, false},  {"mpr-23774.ic1", 0x0800000, 0x1000000, false},
    {"mpr-23775.ic2", 0x1800000, 0x1000000, false},  {"mpr-23776.ic3", 0x2800000, 0x1000000, false},
    {"mpr-23777.ic4", 0x3800000, 0x1000000, false},  {"mpr-23778.ic5", 0x4800000, 0x1000000, false},
    {"mpr-23779.ic6", 0x5800000, 0x1000000, false},  {"mpr-23780.ic7", 0x6800000, 0x1000000, false},
    {"mpr-23781.ic8", 0x7800000, 0x1000000, false},  {"mpr-23782.ic9", 0x8800000, 0x1000000, false},
    {"mpr-23783.ic10", 0x9800000, 0x1000000, false}, {"mpr-23784.ic11", 0xA800000, 0x1000000, false},
};

// The other layout: the program chip, then pairs of 8 MB chips sharing
// 32-bit-wide banks.
constexpr Chip kBankChips[] = {
    {"epr-23934.ic11", 0x0000000, 0x400000, false},  {"mpr-23912.ic17s", 0x1000000, 0x800000, true},
    {"mpr-23913.ic18", 0x1000002, 0x800000, true},   {"mpr-23914.ic19s", 0x2000000, 0x800000, true},
    {"mpr-23915.ic20", 0x2000002, 0x800000, true},   {"mpr-23916.ic21s", 0x3000000, 0x800000, true},
    {"mpr-23917.ic22", 0x3000002, 0x800000, true},   {"mpr-23918.ic23s", 0x4000000, 0x800000, true},
    {"mpr-23919.ic24", 0x4000002, 0x800000, true},   {"mpr-23920.ic25s", 0x5000000, 0x800000, true},
    {"mpr-23921.ic26", 0x5000002, 0x800000, true},   {"mpr-23922.ic27s", 0x6000000, 0x800000, true},
    {"mpr-23923.ic28", 0x6000002, 0x800000, true},   {"mpr-23924.ic29", 0x7000000, 0x800000, true},
    {"mpr-23925.ic30s", 0x7000002, 0x800000, true},  {"mpr-23926.ic31", 0x8000000, 0x800000, true},
    {"mpr-23927.ic32s", 0x8000002, 0x800000, true},  {"mpr-23928.ic33", 0x9000000, 0x800000, true},
    {"mpr-23929.ic34s", 0x9000002, 0x800000, true},  {"mpr-23930.ic35", 0xA000000, 0x800000, true},
    {"mpr-23931.ic36s", 0xA000002, 0x800000, true},
};

// The first 12 MB of the first bank appear again after the program chip.
constexpr uint32_t kMirrorFrom = 0x1000000, kMirrorTo = 0x400000, kMirrorBytes = 0xC00000;

template <size_t N>
bool load_chips(MediaBoard& media, const std::string& zip, const Chip (&chips)[N]) {
    std::vector<uint8_t> data;
    for (const Chip& c : chips) {
        if (read_zip_member(data, zip, c.member, c.size, media.error) != ZipStatus::ok) return false;
        // The table's rows lie inside the image; interleaved rows reach
        // offset + 2 x size - 2.
        uint8_t* out = media.rom.data() + c.offset;
        if (!c.interleaved) {
            std::memcpy(out, data.data(), c.size);
        } else {
            for (uint32_t w = 0; w < c.size / 2; ++w) {
                out[4 * w] = data[2 * w];
                out[4 * w + 1] = data[2 * w + 1];
            }
        }
    }
    return true;
}

}  // namespace

bool load_game_roms(MediaBoard& media, const std::string& game_zip) {
    const GdromSet* disc = find_gdrom_set(set_name_of_path(game_zip));
    media.gdrom = disc != nullptr;
    media.m2 = false;
    media.game_loaded();
    if (media.gdrom) {
        load_gdrom_game(media.rom, game_zip, media.error);
        if (media.rom.empty()) return false;
        media.reset();
        return true;
    }

    // The layout is chosen by the program chip the zip holds, not by the
    // set's name. The probe's bytes and errors are dropped.
    {
        std::vector<uint8_t> probe;
        std::string ignored;
        media.m2 = read_zip_member(probe, game_zip, kM2Probe, kM2Chips[0].size, ignored) != ZipStatus::failed;
    }
    media.rom.assign(media.m2 ? kM2ImageBytes : kImageBytes, 0xFF);
    if (media.m2) {
        if (!load_chips(media, game_zip, kM2Chips)) return false;
    } else {
        if (!load_chips(media, game_zip, kBankChips)) return false;
        std::memmove(media.rom.data() + kMirrorTo, media.rom.data() + kMirrorFrom, kMirrorBytes);
    }
    media.reset();
    return true;
}

}  // namespace naomi2
