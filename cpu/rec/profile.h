#pragma once
// Internal to cpu/rec/: VF4_REC_PROFILE counts (fallback opcodes, compiled
// 32-bit bus accesses by address), gathered for the whole run.
#include <cstdint>

namespace sh4rec::profile {

bool enabled();
uint64_t opcode_count(uint16_t op);
void count_opcode(uint16_t op);
void count_read(uint32_t address);
void count_write(uint32_t address);

}  // namespace sh4rec::profile
