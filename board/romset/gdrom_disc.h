#pragma once
// A GD-ROM disc image opened from a CHD: its track list and 2048-byte sectors.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/chd/chd.h"

struct DiscTrack {
    int32_t number = 0;
    std::string type;  // at most 31 characters
    int32_t frames = 0;
    int32_t pregap = 0;
    int32_t postgap = 0;
    int32_t chd_offset = 0;  // first frame among the CHD's frames
    int32_t start_lba = 0;   // first sector number on the disc
};

class GdromDisc {
public:
    std::string error;
    std::string path;  // the image's file, for messages
    std::vector<DiscTrack> tracks;

    bool open_disc(const std::string& path);
    bool read_disc_sector(int32_t lba, uint8_t* destination);
    // The first of `count` sectors from `lba` that no track maps to a frame of
    // the image, or -1: lets a loader refuse a bad file before allocating for it.
    int64_t first_unmapped(int64_t lba, uint64_t count) const;
    void close();

private:
    // The CHD frame of disc sector `lba`, or -1.
    int64_t frame_of(int64_t lba, const DiscTrack** track) const;

    std::unique_ptr<chd::File> chd_;
    uint32_t hunk_bytes_ = 0;
    uint32_t frames_per_hunk_ = 0;
    int32_t cached_hunk_ = -1;
    std::vector<uint8_t> hunk_;
};

// Looks `name` up in one 2048-byte ISO 9660 directory sector; lba and length
// are 0 when it is not there.
void find_iso_file(const std::string& name, const uint8_t* directory_sector, uint32_t& lba,
                   uint32_t& length);

constexpr int32_t high_density_lba = 45000;
constexpr size_t disc_sector_bytes = 2048;
