#pragma once
// The processor's and the on-chip peripherals' records in a board snapshot.
// Each loader stores every field right after reading it and returns false at
// the first failure.
#include "base/snapshot_bytes.h"

namespace sh4 {
struct Cpu;
}

namespace naomi2 {
class Scheduler;
class OnChip;
}  // namespace naomi2

namespace naomi2::snap {

void save_cpu(Writer& w, const sh4::Cpu& cpu, const Scheduler& scheduler);
bool load_cpu(Reader& r, sh4::Cpu& cpu, Scheduler& scheduler);
void save_onchip(Writer& w, const OnChip& onchip);
bool load_onchip(Reader& r, OnChip& onchip);

}  // namespace naomi2::snap
