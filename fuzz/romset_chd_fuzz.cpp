// Fuzzes opening a CHD, its metadata and hunk reads, and the GD-ROM disc on
// top: its sectors and, from either layout's volume descriptor, the root
// directory and the game file in it.
#include <cstdint>
#include <string>
#include <vector>

#include "board/chd/chd.h"
#include "board/romset/gdrom_disc.h"
#include "fuzz/romset_fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = fuzz_write(data, size);
    std::unique_ptr<chd::File> f;
    if (chd::File::open(path, f) == chd::Error::none) {
        const chd::Header& h = f->header();
        chd::Metadata m;
        for (uint32_t i = 0; i < 4; ++i) f->metadata(chd::any_tag, i, m);
        std::vector<uint8_t> hunk(h.hunk_bytes);
        uint32_t n = h.hunk_count < 16 ? h.hunk_count : 16;
        for (uint32_t i = 0; i < n; ++i) f->read_hunk(i, hunk.data());
        f->read_hunk(h.hunk_count, hunk.data());
        f->close();
    }
    GdromDisc disc;
    if (disc.open_disc(path)) {
        uint8_t sector[2048];
        for (int32_t lba : {0, 16, 17, 18, 45000, 45016, 45017})
            if (disc.read_disc_sector(lba, sector)) {
                uint32_t at = 0, len = 0;
                find_iso_file("GAME.BIN", sector, at, len);
            }
        // Through each layout's volume descriptor to its root directory and
        // the game file's first sector there.
        for (int32_t pvd : {16, 45016}) {
            if (!disc.read_disc_sector(pvd, sector)) continue;
            const int32_t root = int32_t(uint32_t(sector[158]) | uint32_t(sector[159]) << 8 |
                                         uint32_t(sector[160]) << 16 | uint32_t(sector[161]) << 24);
            uint32_t at = 0, len = 0;
            if (disc.read_disc_sector(root, sector)) find_iso_file("GAME.BIN", sector, at, len);
            if (at != 0) disc.read_disc_sector(int32_t(at), sector);
            disc.first_unmapped(at, (uint64_t(len) + 2047) / 2048);
        }
        disc.close();
    }
    return 0;
}
