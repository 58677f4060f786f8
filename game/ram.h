#pragma once
// Little-endian reads and guarded writes of system RAM for the game
// adaptation, and the recompiler's write notice.
#include <cstdint>
#include <cstring>

#include "base/byte_order.h"
#include "board/board.h"
#include "game/vf4.h"

namespace naomi2::ram {

inline constexpr uint32_t kBytes = Board::kSystemRamBytes;

// True when [offset, offset + length) lies inside system RAM.
inline bool inside(uint32_t offset, uint32_t length) {
    return offset <= kBytes && length <= kBytes - offset;
}

inline uint8_t u8(const Board& b, uint32_t o) { return inside(o, 1) ? b.system_ram[o] : 0; }
inline uint16_t u16(const Board& b, uint32_t o) { return inside(o, 2) ? load_le16(b.system_ram.data() + o) : 0; }
inline uint32_t u32(const Board& b, uint32_t o) { return inside(o, 4) ? load_le32(b.system_ram.data() + o) : 0; }
inline uint64_t u64(const Board& b, uint32_t o) { return inside(o, 8) ? load_le64(b.system_ram.data() + o) : 0; }
inline float f32(const Board& b, uint32_t o) {
    const uint32_t v = u32(b, o);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}

// A table pointer read from game memory as a RAM offset.
inline uint32_t table_offset(uint32_t pointer) { return pointer & 0x1FFFFFF; }

// The recompiler's notice for exactly this span (callers pass aligned
// spans), and the snapshot stamps of its pages.
inline void notice(Board& b, uint32_t offset, uint32_t length) {
    b.stamp_system_ram(offset, length);
    if (b.cpu.rec) b.cpu.rec->note_write(offset, length);
}
// The aligned span that covers [offset, offset + length).
inline void notice_covering(Board& b, uint32_t offset, uint32_t length) {
    notice(b, offset & ~3u, (length + (offset & 3) + 3) & ~3u);
}

// Writes of one value through vf4_poke: only where it differs, with the
// notice of the aligned span; true when it wrote.
inline bool put8(Board& b, uint32_t o, uint8_t v) { return vf4_poke(b, o, &v, 1) != 0; }
inline bool put16(Board& b, uint32_t o, uint16_t v) {
    uint8_t s[2];
    store_le16(s, v);
    return vf4_poke(b, o, s, 2) != 0;
}
inline bool put32(Board& b, uint32_t o, uint32_t v) {
    uint8_t s[4];
    store_le32(s, v);
    return vf4_poke(b, o, s, 4) != 0;
}
inline bool put64(Board& b, uint32_t o, uint64_t v) {
    uint8_t s[8];
    store_le64(s, v);
    return vf4_poke(b, o, s, 8) != 0;
}

}  // namespace naomi2::ram
