#pragma once
// n2run --save FILE / --load FILE: a board snapshot as a whole file.
#include <string>

namespace naomi2 {
class Board;
}

namespace n2run {

// Both return false with a message in `error`. A failed load may leave the
// board partly restored; n2run then stops.
bool save_snapshot_file(naomi2::Board& board, const std::string& path, std::string& error);
bool load_snapshot_file(naomi2::Board& board, const std::string& path, std::string& error);

}  // namespace n2run
