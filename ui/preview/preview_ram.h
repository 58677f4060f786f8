// Memory work of the preview board: grafting a selection's RAM changes into
// an earlier loading snapshot, and listing the changed runs of a memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vf4preview {

// Snapshots start with a 24-byte header, then the whole system RAM image.
inline constexpr size_t kSnapshotHeader = 24;
inline constexpr size_t kPage = 4096;
// More changed bytes than this and a graft is not trusted.
inline constexpr size_t kMaxGraftBytes = 65536;

// One per costume kind: a loading snapshot and the RAM of the same run right
// after its selection inputs, so another fighter's selection can be grafted.
struct ShortWay {
    std::vector<uint8_t> snapshot;
    std::vector<uint8_t> select_ram;
    uint32_t loading_field = 0;
    int32_t fighter = -1;
    uint8_t vf1 = 0;
    uint8_t valid = 0;
    uint8_t refused = 0;
};

// Carries the bytes in which `ram` differs from `s.select_ram` into a copy of
// `s.snapshot`. Fails when the sizes do not fit, when the snapshot had changed
// one of those bytes itself, or when more than kMaxGraftBytes differ.
bool transplant_ram(const ShortWay& s, std::span<const uint8_t> ram, std::vector<uint8_t>& out);

// One run of bytes that differ from the reference; 12 bytes as stored.
struct Run {
    uint8_t kind;
    uint32_t offset;
    uint32_t length;
};

// Appends each maximal run of bytes of `memory` that differs from `image`
// inside one 4 KiB page to `runs` (offsets from the start of `memory`), and
// the run's bytes to `bytes`. Pages are compared whole first.
void diff_pages(std::vector<Run>& runs, std::vector<uint8_t>& bytes, const uint8_t* memory,
                const uint8_t* image, size_t size, uint8_t kind);

}  // namespace vf4preview
