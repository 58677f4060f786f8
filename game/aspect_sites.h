#pragma once
// The aspect sites of the running version and the VF4_WS_OFFS list
// (internal to the game adaptation; tests use it).
#include <cstdint>
#include <vector>

namespace naomi2 {

class Board;

// Hexadecimal offsets separated by commas, each masked to a word inside
// 32 MB; stops at the first item that is not a number.
std::vector<uint32_t> vf4_parse_site_list(const char* text);
// The version's table (VF4_WS_OFFS is not consulted).
std::vector<uint32_t> vf4_table_aspect_sites(const Board& board);
// The last custom ("fit") value written, 0 before any.
uint32_t vf4_last_custom_aspect();

}  // namespace naomi2
