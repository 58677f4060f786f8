// The hidden board behind the preview's seam: a second naomi2::Board with
// the recompiler and a renderer of its own, drawing on the CPU.
#pragma once

#include "ui/preview/preview_machine.h"

#include <memory>
#include <string>

namespace naomi2 {
class Board;
}

namespace vf4preview {

struct BoardSettings {
    int32_t scale = 2;
    int32_t shape = 0;
    uint8_t use_gpu = 0;  // the hidden board draws on the CPU for now
};

// Loads the game's zip (naomi2.zip beside it) into a new hidden board and
// resets it; none with `error` set when it cannot, or when the version has
// no preview ("no preview for this version").
std::unique_ptr<Machine> make_board_machine(const std::string& zip, const BoardSettings& settings,
                                            Version& version, std::string& error);
// The maker a Preview's start takes, with the owner's settings.
MachineMaker board_machine_maker(const BoardSettings& settings);

// The set name of a zip path: the file name without its last four
// characters (a shorter name is kept whole).
std::string set_name_of(const std::string& zip);

}  // namespace vf4preview
