// The TA FIFO road: packets are stored untouched and followed only far
// enough to see where each list ends, since the game waits for that
// interrupt.
#include "board/ta/ta.h"

#include <cstring>

namespace naomi2 {

namespace {

// FIFO states: 0 outside a list, 1 in a list of 32-byte vertices, 2 in a
// list of 64-byte vertices, 3 in a modifier-volume list, 4 second half of a
// 64-byte header before 32-byte vertices, 5 the same before 64-byte
// vertices, 6 second half of a 64-byte vertex, 7 second half of a 64-byte
// modifier-volume parameter. Entries: below 0x10 the next state, 0x10 a list
// boundary, 0x80 | state a packet that does not fit (state kept).
constexpr uint8_t kBoundary = 0x10;
constexpr uint8_t kMisfit = 0x80;

// Polygon header in a list: which state its mode bits lead to.
uint8_t header_state(uint32_t m) {
    bool offset = m & 1;
    bool textured = (m >> 1) & 1;
    uint32_t colour = (m >> 2) & 3;
    bool two_volumes = (m >> 4) & 1;
    if (two_volumes && colour == 1) return 4;
    bool vertex64 = (textured && colour == 1) || (textured && two_volumes);
    bool header64 = (two_volumes && colour == 2) || (textured && offset && colour == 2);
    if (header64) return vertex64 ? 5 : 4;
    return vertex64 ? 2 : 1;
}

}  // namespace

void Ta::fill_fifo_table(std::array<uint8_t, 2048>& table) {
    for (uint32_t state = 0; state < 8; ++state) {
        for (uint32_t t = 0; t < 8; ++t) {
            for (uint32_t m = 0; m < 32; ++m) {
                uint8_t e = uint8_t(kMisfit | state);
                switch (state) {
                case 0:
                case 1:
                case 2:
                case 3:
                    if (t == 0) e = kBoundary;
                    else if (t == 1 || t == 2) e = uint8_t(state);
                    else if (t == 4) e = state == 0 ? kBoundary : state == 3 ? 3 : header_state(m);
                    else if (t == 5) e = state == 0 ? kBoundary : state == 3 ? uint8_t(kMisfit | 3) : 2;
                    else if (t == 7) e = state == 0 ? uint8_t(kMisfit) : state == 1 ? 1 : state == 2 ? 6 : 7;
                    break;
                case 4: e = 1; break;
                case 5:
                case 6: e = 2; break;
                case 7: e = 3; break;
                }
                table[state * 256 + t * 32 + m] = e;
            }
        }
    }
}

void Ta::fifo_write(const uint8_t* packet) {
    if (current < 0 || size_t(current) >= list_sets.size()) return;
    if (capture == 1) {
        std::vector<uint8_t>& fifo = list_sets[size_t(current)].fifo;
        fifo.insert(fifo.end(), packet, packet + 32);
    }
    uint32_t w;
    std::memcpy(&w, packet, 4);
    uint32_t t = w >> 29;
    uint32_t m = (w >> 2) & 0x1F;
    uint32_t sub = t * 32 + m;
    uint8_t e = fifo_table[(fifo_state & 7u) * 256 + sub];
    fifo_state = e;
    if (e < kBoundary) return;
    if ((e & 0xF0) == kMisfit) {
        fifo_state = e & 7;
        return;
    }
    uint32_t c = 0;
    if (t == 5) {
        if (fifo_list_type == 7) fifo_list_type = int32_t((w >> 24) & 7);
        c = 1;
    } else if (t == 4) {
        if (fifo_list_type == 7) fifo_list_type = int32_t((w >> 24) & 7);
        c = (fifo_list_type & 1) ? 3 : 1;
    } else if (t == 0) {
        if (fifo_list_type == 7) fifo_list_type = int32_t((w >> 24) & 7);
        if (fifo_list_type >= 0 && fifo_list_type <= 4) raise(kListEndBit[fifo_list_type]);
        fifo_list_type = 7;
        c = 0;
    }
    fifo_state = fifo_table[c * 256 + sub] & 0xF;
}

}  // namespace naomi2
