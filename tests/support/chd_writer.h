#pragma once
// Builds small CHD version 5 files for tests: a compressed map of stored,
// compressed and copied hunks, codecs zlib, zstd, cdzl and cdzs, text metadata,
// and GD-ROM discs made of tracks of 2048-byte sectors.
#include <cstdint>
#include <string>
#include <vector>

namespace chdw {

struct Options {
    uint32_t hunk_bytes = 19584;
    uint32_t unit_bytes = 2448;
    // The codec every hunk is compressed with (0: all hunks stored).
    uint32_t codec = 0;
    bool copy_repeats = true;  // repeated hunks become copies of the first
};

struct Meta {
    uint32_t tag;
    std::string text;  // stored with its terminating NUL
};

// Offsets of the pieces of a built file, for tests that break them.
struct Layout {
    uint64_t map_offset = 0;
    uint64_t data_start = 0;
    std::vector<uint64_t> hunk_offset;  // 0 for copies
};

std::vector<uint8_t> make_chd(const std::vector<uint8_t>& logical, const std::vector<Meta>& meta,
                              const Options& o, Layout* layout = nullptr);

// One track of a synthetic GD-ROM: its sectors' 2048-byte user data.
struct Track {
    int number;
    std::string type;  // "MODE1_RAW" (whole raw sectors) or "MODE1"
    int frames;        // at least sectors.size() / 2048
    std::vector<uint8_t> sectors;
};

// The logical frames of a disc (each track padded to 4 frames) and its CHGD lines.
std::vector<uint8_t> disc_frames(const std::vector<Track>& tracks, std::vector<Meta>& meta);

// A valid Mode 1 raw sector for `lba` holding 2048 bytes of `data`.
void mode1_sector(int32_t lba, const uint8_t* data, uint8_t* sector);

}  // namespace chdw
