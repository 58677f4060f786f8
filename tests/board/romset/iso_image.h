#pragma once
// Small ISO 9660 images for GD-ROM tests: a root directory with files and
// one level of subdirectories; sector numbers count from `base_lba`.
#include <cstdint>
#include <string>
#include <vector>

struct IsoEntry {
    std::string dir = {};  // "" for the root, else a subdirectory's name
    std::string name = {};  // as recorded, e.g. "GAME.BIN;1"
    std::vector<uint8_t> data = {};
    bool directory = false;  // a record flagged as a directory, with no contents
};

// 2048-byte sectors from sector 0 of the image (the descriptor is at 16).
std::vector<uint8_t> make_iso(int32_t base_lba, const std::vector<IsoEntry>& entries);
