// n2run's snapshot files: the bytes of naomi2::Board::save_state, nothing
// around them.
#include "tools/n2run/snapshot_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(v.data(), 1, v.size(), f) == v.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

bool load_snapshot_file(naomi2::Board& board, const std::string& path, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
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
        error = path + " is not a snapshot this board can load";
        return false;
    }
    return true;
}

}  // namespace n2run
