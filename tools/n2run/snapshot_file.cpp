// n2run's snapshot files: the bytes of naomi2::Board::save_state, nothing
// around them.
#include "tools/n2run/snapshot_file.h"

#include <cstdio>
#include <vector>

#include "base/regular_file.h"
#include "base/safe_file.h"
#include "board/board.h"

namespace n2run {

namespace {
// A snapshot is the 88 MiB of memories and about 150 KB more; anything far
// larger is not one.
constexpr size_t kMaxSnapshotBytes = 128u << 20;
}  // namespace

bool save_snapshot_file(naomi2::Board& board, const std::string& path, std::string& error) {
    std::vector<uint8_t> v;
    board.save_state(v);
    // Through a temporary: a failed save leaves the old snapshot whole.
    return replace_file(path, v.data(), v.size(), error);
}

bool load_snapshot_file(naomi2::Board& board, const std::string& path, std::string& error) {
    std::FILE* f = open_regular_file(path, error);
    if (!f) return false;
    std::vector<uint8_t> v;
    std::vector<uint8_t> chunk(1u << 20);
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) {
        if (v.size() + n > kMaxSnapshotBytes) {
            std::fclose(f);
            error = path + " is too large for a board snapshot";
            return false;
        }
        v.insert(v.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        error = "cannot read " + path;
        return false;
    }
    if (!board.load_state(v.data(), v.size())) {
        const uint32_t version = naomi2::snapshot_version(v.data(), v.size());
        if (version != 0 && version != naomi2::Board::kSnapshotVersion)
            error = path + " is a snapshot of format version " + std::to_string(version) +
                    "; this build loads only version " + std::to_string(naomi2::Board::kSnapshotVersion);
        else
            error = path + " is not a snapshot this board can load";
        return false;
    }
    return true;
}

}  // namespace n2run
