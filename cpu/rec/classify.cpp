// Which opcodes the emitters compile natively. Until native bodies exist,
// nothing is inline and no FPU class applies: every instruction other than
// BT and BF runs through the interpreter fallback.
#include "cpu/rec/rec.h"

namespace sh4rec {

bool is_inline(uint16_t) { return false; }
int fp_class(uint16_t) { return 0; }

}  // namespace sh4rec
