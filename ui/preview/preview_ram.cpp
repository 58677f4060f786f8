/*
 * Compares memories byte by byte, skipping equal 4 KiB pages with one memcmp. transplant_ram does
 * a three-way merge of a new selection into an older loading snapshot, and diff_pages records
 * changes as runs plus their bytes.
 */
#include "ui/preview/preview_ram.h"

#include "base/sparse_pages.h"

#include <algorithm>
#include <cstring>

namespace vf4preview {

bool transplant_ram(const ShortWay& s, std::span<const uint8_t> ram, std::vector<uint8_t>& out) {
    const size_t size = ram.size();
    if (size != s.select_ram.size() || s.snapshot.size() < size + kSnapshotHeader)
        return false;
    base::copy_sparse(out, s.snapshot);
    const uint8_t* sel = s.select_ram.data();
    const uint8_t* snap = s.snapshot.data() + kSnapshotHeader;
    uint8_t* dst = out.data() + kSnapshotHeader;
    // Counts differing bytes over all pages: 65536 still pass, one more refuses the graft. A
    // refusal can come after some bytes were written, so `out` is of use only when true is
    // returned.
    size_t changed = 0;
    for (size_t page = 0; page < size; page += kPage) {
        const size_t n = std::min(kPage, size - page);
        if (std::memcmp(ram.data() + page, sel + page, n) == 0)
            continue;
        for (size_t j = page; j < page + n; ++j) {
            if (ram[j] == sel[j])
                continue;
            // The later snapshot moved this byte on its own: the graft would
            // overwrite its change.
            if (snap[j] != sel[j] || ++changed > kMaxGraftBytes)
                return false;
            // With 5 at selection, 5 in the snapshot and 7 now, 7 is written; a 6 in the snapshot
            // would have refused the graft.
            dst[j] = ram[j];
        }
    }
    return true;
}

void diff_pages(std::vector<Run>& runs, std::vector<uint8_t>& bytes, const uint8_t* memory,
                const uint8_t* image, size_t size, uint8_t kind) {
    for (size_t page = 0; page < size; page += kPage) {
        const size_t end = std::min(page + kPage, size);
        if (std::memcmp(memory + page, image + page, end - page) == 0)
            continue;
        // Runs end at the page edge: differing bytes 4090 to 4100 give a run of 6 at 4090 and a
        // run of 5 at 4096. `bytes` has no separators, so a reader must walk the runs in order and
        // add up their lengths.
        size_t j = page;
        while (j < end) {
            if (memory[j] == image[j]) {
                ++j;
                continue;
            }
            const size_t start = j;
            while (j < end && memory[j] != image[j])
                ++j;
            runs.push_back(Run{kind, static_cast<uint32_t>(start), static_cast<uint32_t>(j - start)});
            bytes.insert(bytes.end(), memory + start, memory + j);
        }
    }
}

}  // namespace vf4preview
