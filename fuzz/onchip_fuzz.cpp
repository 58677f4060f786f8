// Arbitrary P4 and system-block register traffic with time passing between
// accesses. Checks the processor's interrupt invariant and that the timer
// and serial-port state stay in range.
#include <cstddef>
#include <cstdint>

#include "board/system/holly.h"
#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace {

// Built anew for each input, so no register or timer state carries over. Both devices share one
// cpu and one scheduler, and those pointers are set before any init or reset runs.
struct Rig {
    sh4::Cpu cpu;
    naomi2::Scheduler sched;
    naomi2::OnChip oc;
    naomi2::Holly holly;
    Rig() {
        oc.cpu = &cpu;
        oc.scheduler = &sched;
        holly.cpu = &cpu;
        holly.scheduler = &sched;
        oc.init();
        holly.init();
        sched.reset();
        cpu.reset();
        oc.reset();
        holly.reset();
    }
};

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Rig rig;
    static constexpr int sizes[3] = {1, 2, 4};
    // Each operation takes 8 bytes, and a tail shorter than that is ignored.
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint8_t* b = data + i;
        // The cast keeps a top byte of 0x80 or more from shifting into the sign bit of an int.
        const uint32_t value = b[4] | b[5] << 8 | b[6] << 16 | static_cast<uint32_t>(b[7]) << 24;
        const int sz = sizes[b[3] % 3];
        // Mostly real module codes, sometimes anything; offsets may be misaligned.
        const uint32_t code = (b[1] & 0x80) ? 0x1F00u + b[1] : naomi2::OnChip::module_codes[b[1] % 10];
        // For example, b[1]=0x80, b[2]=1, b[3]=0x40 gives 0xFF800005 with a 2-byte access, so a
        // misaligned one.
        const uint32_t p4 = 0xE0000000u | code << 16 | (b[2] & 0x3Fu) << 2 | ((b[3] >> 6) & 3u);
        // Spans 0x005F6800 to 0x005F7CFF, or the same range 0x02000000 higher.
        const uint32_t window = 0x005F6800u + ((static_cast<uint32_t>(b[1]) << 8 | b[2]) % 0x1500) +
                                ((b[3] & 0x40) ? 0x02000000u : 0);
        switch (b[0] % 8) {
        case 0: rig.oc.read(p4 | 0xFF000000u, sz); break;
        case 1: rig.oc.write(p4 | 0xFF000000u, value, sz); break;
        case 2:
            // Runs 1 to 256 ticks, refilling the budget to a full slice before each.
            for (int t = 0; t <= b[2]; ++t) {
                rig.cpu.budget = sh4::SLICE_CYCLES;
                rig.sched.tick();
            }
            break;
        case 3: rig.cpu.budget = sh4::SLICE_CYCLES - (b[2] % 64); break;
        case 4: rig.holly.read_register(window); break;
        case 5: rig.holly.write_register(window, value); break;
        case 6: rig.holly.raise_interrupt(value & 0x3FF, (b[3] & 1) != 0); break;
        case 7:
            rig.cpu.set_sr(value);
            rig.cpu.update_accept();
            break;
        }
        // effective is stored, not computed on reading, so whatever changes one of the three masks
        // must also refresh it; a missed refresh traps right after the operation that caused it.
        check(rig.cpu.effective == (rig.cpu.pending & rig.cpu.enabled & rig.cpu.accept));
        check(rig.oc.scif_tx_count >= 0 && rig.oc.scif_tx_count <= 16);
        // OR-ing tests both registers at once: a bit above bit 4 in either one makes at least
        // 0x20.
        check((rig.oc.qacr0 | rig.oc.qacr1) <= 0x1C);
        for (int c = 0; c < 3; ++c) check(rig.oc.tmu_shift[c] >= 0 && rig.oc.tmu_shift[c] <= 40);
    }
    return 0;
}
