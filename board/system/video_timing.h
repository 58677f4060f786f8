#pragma once
// Video timing pieces the board's reset uses (internal to the board area).
#include <cstdint>

namespace naomi2 {

class Holly;

// PVR register offsets the timing reads.
namespace pvr {
inline constexpr uint32_t ID = 0x000;
inline constexpr uint32_t REVISION = 0x004;
inline constexpr uint32_t FB_R_CTRL = 0x044;
inline constexpr uint32_t SPG_HBLANK_INT = 0x0C8;
inline constexpr uint32_t SPG_VBLANK_INT = 0x0CC;
inline constexpr uint32_t SPG_CONTROL = 0x0D0;
inline constexpr uint32_t SPG_LOAD = 0x0D8;
inline constexpr uint32_t SPG_VBLANK = 0x0DC;
inline constexpr uint32_t SPG_STATUS = 0x10C;
}  // namespace pvr

// The PVR block cleared and its power-on values set (the timing itself is
// worked out afterwards by set_line_timing).
void reset_pvr_registers(Holly& holly);

}  // namespace naomi2
