#pragma once
// n2run --rec-config NAME: the recompiler a board run installs.
#include <memory>
#include <string>
#include <vector>

#include "cpu/sh4.h"

namespace n2run {

// "test" (seeds of the synthetic programs), "vf4evoct" or a set name that
// sh4rec::config_for_set knows; null for any other name.
std::unique_ptr<sh4::Recompiler> make_recompiler(const std::string& name, uint32_t entry_point = 0);
bool is_rec_config(const std::string& name);
// The game's main-program entry: the word at 0x420 of its ROM image, or 0
// (no game, or an image too short to hold it).
uint32_t rom_entry_point(const std::vector<uint8_t>& rom);

}  // namespace n2run
