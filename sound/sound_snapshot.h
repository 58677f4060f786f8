#pragma once
// The ARM7's and the sound chip's records in a board snapshot. Each loader
// stores every field right after reading it and returns false at the first
// failure.
#include "base/snapshot_bytes.h"

namespace arm7 {
struct Cpu;
}

namespace naomi2 {
class Aica;
}

namespace naomi2::snap {

void save_arm7(Writer& w, const arm7::Cpu& arm);
bool load_arm7(Reader& r, arm7::Cpu& arm);
void save_aica(Writer& w, const Aica& aica);
bool load_aica(Reader& r, Aica& aica);

}  // namespace naomi2::snap
