// The game file of a GD-ROM set: the file the real board copies from the disc
// into DIMM memory, found through the ISO 9660 file system of the CHD image.
#include <sys/stat.h>

#include <cstring>

#include "base/byte_order.h"
#include "board/romset/gdrom_disc.h"
#include "board/romset/romset.h"

namespace naomi2 {
namespace {

constexpr size_t pic_bytes = 16384;
constexpr size_t pic_name_a = 0x7C0;
constexpr size_t pic_name_b = 0x7E0;
constexpr size_t pic_layout = 0x6EE;
// The largest DIMM size the board knows; no game file can be larger.
constexpr uint64_t max_game_bytes = 0x20000000;

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string c_name(const uint8_t* p, size_t max) {
    size_t n = 0;
    while (n < max && p[n]) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// The first sector of the directory named "ROM" in a path-table sector, or 0.
uint32_t find_rom_directory(const uint8_t* table) {
    size_t at = 0;
    while (at + 8 <= disc_sector_bytes) {
        const size_t id_len = table[at];
        if (id_len == 0 || at + 8 + id_len > disc_sector_bytes) break;
        if (id_len == 3 && std::memcmp(table + at + 8, "ROM", 3) == 0) return load_le32(table + at + 2);
        at += 8 + id_len + (id_len & 1);
    }
    return 0;
}

bool load_from_disc(GdromDisc& disc, std::vector<uint8_t>& out, std::string name, bool rom_layout,
                    std::string& error) {
    uint8_t pvd[disc_sector_bytes];
    const int32_t pvd_sector = rom_layout ? 16 : high_density_lba + 16;
    if (!disc.read_disc_sector(pvd_sector, pvd)) {
        error = "cannot read sector " + std::to_string(pvd_sector) + " of " + disc.path +
                " (the disc's volume descriptor)";
        return false;
    }
    if (std::memcmp(pvd + 1, "CD001", 5) != 0) {
        error = "the disc's volume descriptor is not where expected";
        return false;
    }
    uint8_t table[disc_sector_bytes] = {};
    uint8_t dir[disc_sector_bytes] = {};
    bool have_dir = false;
    if (disc.read_disc_sector(int32_t(load_le32(pvd + 140)), table)) {
        if (rom_layout) {
            uint32_t at = find_rom_directory(table);
            if (at) {
                have_dir = disc.read_disc_sector(int32_t(at), dir);
                name = "ROM.BIN";
            }
        } else if (table[0] != 0) {
            have_dir = disc.read_disc_sector(int32_t(load_le32(table + 2)), dir);
            uint32_t lba = 0, length = 0;
            if (have_dir) find_iso_file(name, dir, lba, length);
            uint8_t indirect[disc_sector_bytes];
            // A 256-byte file of that name holds the real file name at byte 192.
            if (lba != 0 && length == 256 && disc.read_disc_sector(int32_t(lba), indirect))
                name = c_name(indirect + 192, 15);
        }
    }
    uint32_t lba = 0, length = 0;
    if (have_dir) find_iso_file(name, dir, lba, length);
    if (lba == 0) {
        error = "the game's file " + name + " was not found on the disc";
        return false;
    }
    if (uint64_t(length) > max_game_bytes) {
        error = "the game's file " + name + " is larger than the largest DIMM size";
        return false;
    }
    const uint64_t sectors = (uint64_t(length) + disc_sector_bytes - 1) / disc_sector_bytes;
    if (int64_t bad = disc.first_unmapped(lba, sectors); bad >= 0) {
        error = "cannot read sector " + std::to_string(bad) + " of " + disc.path;
        return false;
    }
    uint64_t image = 4096;
    while (image < sectors * disc_sector_bytes) image <<= 1;
    std::vector<uint8_t> bytes(static_cast<size_t>(image), 0);
    for (uint64_t i = 0; i < sectors; ++i) {
        const uint64_t sector = uint64_t(lba) + i;
        if (sector > INT32_MAX ||
            !disc.read_disc_sector(int32_t(sector), &bytes[size_t(i) * disc_sector_bytes])) {
            error = "cannot read sector " + std::to_string(sector) + " of " + disc.path;
            return false;
        }
    }
    out = std::move(bytes);
    return true;
}

}  // namespace

std::vector<std::string> gdrom_disc_paths(const std::string& game_zip) {
    const GdromSet* row = find_gdrom_set(set_name_of_path(game_zip));
    if (!row) return {};
    const std::string dir = path_directory(game_zip, "./");
    const std::string set = set_name_of_path(game_zip);
    const std::string disc_file = std::string(row->disc) + ".chd";
    return {dir + set + "/" + disc_file, dir + disc_file};
}

void load_gdrom_game(std::vector<uint8_t>& out, const std::string& game_zip, std::string& error) {
    out.clear();
    const std::string dir = path_directory(game_zip, "./");
    const std::string set = set_name_of_path(game_zip);
    const GdromSet* row = find_gdrom_set(set);
    if (!row) {
        error = set + " is not a GD-ROM set this build knows";
        return;
    }
    std::vector<uint8_t> pic;
    std::string zip_error;
    const ZipStatus got = read_zip_member(pic, game_zip, row->pic, pic_bytes, zip_error);
    if (got == ZipStatus::wrong_size) {
        error = zip_error;
        return;
    }
    if (got != ZipStatus::ok) {
        error = std::string(row->pic) + " not found in " + game_zip + ": " + zip_error;
        return;
    }
    uint8_t raw_name[15] = {};
    for (int i = 0; i < 7; ++i) {
        raw_name[i] = pic[pic_name_a + 2 * size_t(i)];
        raw_name[7 + i] = pic[pic_name_b + 2 * size_t(i)];
    }
    const std::string name = c_name(raw_name, 14);
    const bool rom_layout = pic[pic_layout] != 0;

    const std::string disc_file = std::string(row->disc) + ".chd";
    const std::vector<std::string> candidates = gdrom_disc_paths(game_zip);
    GdromDisc disc;
    bool opened = false;
    std::string first_reason;
    for (const std::string& c : candidates) {
        if (disc.open_disc(c)) {
            opened = true;
            break;
        }
        // A file that is there but does not open says why, not "not found".
        if (first_reason.empty() && file_exists(c)) first_reason = disc.error;
    }
    if (!opened) {
        error = !first_reason.empty()
                    ? first_reason
                    : "the disc image " + disc_file + " was not found in " + dir + set + "/ or " + dir;
        return;
    }
    std::vector<uint8_t> image;
    if (load_from_disc(disc, image, name, rom_layout, error)) out = std::move(image);
    disc.close();
}

}  // namespace naomi2
