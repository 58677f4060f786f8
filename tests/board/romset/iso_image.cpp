// ISO 9660 image builder: volume descriptor at 16, terminator, path table,
// root directory, subdirectories, then file data.
#include "tests/board/romset/iso_image.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

void le32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
// ISO 9660 stores many numbers in both byte orders, so record() pairs this with le32: sector 45019
// (0xAFDB) becomes 00 00 AF DB here and DB AF 00 00 there.
void be32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// Appends one directory record to `dir`. The record length must fit in its single byte, so
// identifiers have to be short.
void record(std::vector<uint8_t>& dir, const std::string& id, uint32_t lba, uint32_t size,
            bool directory) {
    // Records have even length: "GAME.BIN;1" takes 33 + 10 + 1 = 44 bytes, "SUB" takes 36.
    size_t len = 33 + id.size() + (id.size() % 2 == 0 ? 1 : 0);
    size_t at = dir.size();
    dir.resize(at + len, 0);
    // Taken after the resize, which may move the buffer.
    uint8_t* r = &dir[at];
    r[0] = uint8_t(len);
    le32(r + 2, lba);
    be32(r + 6, lba);
    le32(r + 10, size);
    be32(r + 14, size);
    r[25] = directory ? 2 : 0;
    r[28] = 1;
    r[32] = uint8_t(id.size());
    std::memcpy(r + 33, id.data(), id.size());
}

}  // namespace

// Assigns every sector first, then allocates the image, then fills it, because the descriptor and
// directories need the final positions. Each directory gets one sector, so its records must fit in
// 2048 bytes.
std::vector<uint8_t> make_iso(int32_t base, const std::vector<IsoEntry>& entries) {
    std::vector<std::string> dirs;
    for (const IsoEntry& e : entries)
        if (!e.dir.empty() && std::find(dirs.begin(), dirs.end(), e.dir) == dirs.end())
            dirs.push_back(e.dir);
    const uint32_t path_table = uint32_t(base) + 18;
    const uint32_t root = uint32_t(base) + 19;
    std::map<std::string, uint32_t> dir_lba;
    for (size_t i = 0; i < dirs.size(); ++i) dir_lba[dirs[i]] = root + 1 + uint32_t(i);
    uint32_t next = root + 1 + uint32_t(dirs.size());
    std::vector<uint32_t> file_lba;
    for (const IsoEntry& e : entries) {
        // Directory entries get a placeholder so that file_lba stays indexed like `entries`.
        file_lba.push_back(e.directory ? 0 : next);
        if (!e.directory) next += uint32_t((e.data.size() + 2047) / 2048);
        // An empty file still takes a sector; otherwise it would share its position with the next
        // file or point past the image.
        if (!e.directory && e.data.empty()) ++next;
    }
    std::vector<uint8_t> img(size_t(next - uint32_t(base)) * 2048, 0);
    // Turns a disc sector into a place in the image, whose first byte belongs to sector `base`.
    auto sector = [&](uint32_t lba) { return &img[size_t(lba - uint32_t(base)) * 2048]; };

    uint8_t* pvd = sector(uint32_t(base) + 16);
    pvd[0] = 1;
    std::memcpy(pvd + 1, "CD001", 5);
    pvd[6] = 1;
    le32(pvd + 132, 10 + 8 * uint32_t(dirs.size()));
    le32(pvd + 140, path_table);
    uint8_t* term = sector(uint32_t(base) + 17);
    term[0] = 255;
    std::memcpy(term + 1, "CD001", 5);

    std::vector<uint8_t> pt;
    auto pt_record = [&](const std::string& id, uint32_t lba) {
        size_t at = pt.size();
        pt.resize(at + 8 + id.size() + (id.size() & 1), 0);
        pt[at] = uint8_t(id.size());
        le32(&pt[at + 2], lba);
        // Parent number 1 is the root, which is also its own parent; this holds because
        // subdirectories go just one level deep.
        pt[at + 6] = 1;
        std::memcpy(&pt[at + 8], id.data(), id.size());
    };
    pt_record(std::string(1, '\0'), root);
    for (const std::string& d : dirs) pt_record(d, dir_lba[d]);
    std::memcpy(sector(path_table), pt.data(), pt.size());

    std::map<std::string, std::vector<uint8_t>> dir_bytes;
    for (const std::string& d : dirs) {
        // The key "" collects the root's records, matching the empty `dir` of root entries.
        record(dir_bytes[""], d, dir_lba[d], 2048, true);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const IsoEntry& e = entries[i];
        record(dir_bytes[e.dir], e.name, e.directory ? root : file_lba[i],
               e.directory ? 2048 : uint32_t(e.data.size()), e.directory);
        if (!e.directory && !e.data.empty())
            std::memcpy(sector(file_lba[i]), e.data.data(), e.data.size());
    }
    std::memcpy(sector(root), dir_bytes[""].data(), dir_bytes[""].size());
    for (const std::string& d : dirs)
        std::memcpy(sector(dir_lba[d]), dir_bytes[d].data(), dir_bytes[d].size());
    return img;
}
