// The on-chip peripherals' record in a board snapshot: every module's
// storage words, the store-queue areas and the timer and serial-port state.
#include "cpu/cpu_snapshot.h"
#include "cpu/onchip.h"

namespace naomi2::snap {

namespace {
// Shifts a timer channel can reach (prescaler or the slowed external clocks).
constexpr int32_t kMaxTmuShift = 40;
// SCBRR2 = 0 at CKS 0 up to SCBRR2 = 255 at CKS 3.
constexpr int32_t kMinBitCycles = 128;
constexpr int32_t kMaxBitCycles = 2105264;
constexpr int32_t kMinFrameBits = 9;
constexpr int32_t kMaxFrameBits = 12;
constexpr int32_t kFifoSize = 16;
}  // namespace

void save_onchip(Writer& w, const OnChip& o) {
    for (const OnChip::Module& m : o.modules) w.value(m.words);
    w.value(o.qacr0);
    w.value(o.qacr1);
    w.value(o.tmu_shift);
    w.value(o.tmu_tpsc);
    w.value(o.tmu_running);
    w.value(o.tmu_base);
    w.value(o.scif_frame_bits);
    w.value(o.scif_bit_cycles);
    w.value(o.scif_status_read);
    w.value(o.scif_tx_count);
    w.flag(o.scif_tx_busy);
}

bool load_onchip(Reader& r, OnChip& o) {
    for (OnChip::Module& m : o.modules)
        if (!r.value(m.words)) return false;
    // Only the area bits are ever held.
    if (!r.ranged(o.qacr0, 0u, 0x1Cu) || !r.ranged(o.qacr1, 0u, 0x1Cu)) return false;
    if ((o.qacr0 | o.qacr1) & ~0x1Cu) return r.fail();
    // The shift is a shift count of the 64-bit clock.
    for (int c = 0; c < 3; ++c)
        if (!r.ranged(o.tmu_shift[c], 0, kMaxTmuShift)) return false;
    for (int c = 0; c < 3; ++c)
        if (!r.ranged(o.tmu_tpsc[c], -1, 7)) return false;
    // A running mask is all ones or none.
    for (int c = 0; c < 3; ++c) {
        uint64_t m = 0;
        if (!r.value(m)) return false;
        if (m != 0 && m != ~uint64_t{0}) return r.fail();
        o.tmu_running[c] = m;
    }
    if (!r.value(o.tmu_base)) return false;
    // Their product is the character time the transmit event re-arms with.
    if (!r.ranged(o.scif_frame_bits, kMinFrameBits, kMaxFrameBits)) return false;
    if (!r.ranged(o.scif_bit_cycles, kMinBitCycles, kMaxBitCycles)) return false;
    if (!r.value(o.scif_status_read)) return false;
    if (!r.ranged(o.scif_tx_count, 0, kFifoSize)) return false;
    return r.flag(o.scif_tx_busy);
}

}  // namespace naomi2::snap
