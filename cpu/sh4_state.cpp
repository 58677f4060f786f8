// Processor state: SR and FPSCR writes with their bank exchanges, the host
// floating-point control, and the power-on state.
#include <xmmintrin.h>

#include <algorithm>
#include <iterator>

#include "cpu/interp.h"

namespace sh4 {

void Cpu::set_sr(uint32_t value) {
    sr = value & SR_MASK;
    t = value & 1;
    // The register bank is selected by RB and MD together, not by RB alone.
    int32_t b = ((value >> 30) & (value >> 29) & 1) != 0 ? 1 : 0;
    if (b != bank_rb) {
        for (int i = 0; i < 8; ++i) std::swap(r[i], r_bank[i]);
        bank_rb = b;
    }
}

void Cpu::set_fpscr(uint32_t value) {
    fpscr = value & FPSCR_MASK;
    int32_t f = (value & FPSCR_FR) != 0 ? 1 : 0;
    if (f != bank_fr) {
        for (int i = 0; i < 16; ++i) std::swap(fr[i], xf[i]);
        bank_fr = f;
    }
    apply_host_fp_control();
}

void Cpu::apply_host_fp_control() const {
    // All exceptions masked; RM = 1 rounds toward zero, else to nearest;
    // DN adds flush-to-zero and denormals-are-zero.
    if (fp_live == 0) return;
    uint32_t m = 0x1F80;
    if ((fpscr & 3) == 1) m |= 0x6000;
    if ((fpscr & FPSCR_DN) != 0) m |= 0x8040;
    _mm_setcsr(m);
}

void Cpu::reset() {
    build_decode_tables();
    build_fsca_table();
    std::fill(std::begin(r), std::end(r), 0u);
    std::fill(std::begin(r_bank), std::end(r_bank), 0u);
    std::fill(std::begin(fr), std::end(fr), 0u);
    std::fill(std::begin(xf), std::end(xf), 0u);
    gbr = vbr = ssr = spc = sgr = dbr = 0;
    mach = macl = pr = fpul = 0;
    for (auto& q : sq) std::fill(std::begin(q), std::end(q), 0u);
    t = 0;
    intevt = expevt = tra = 0;
    executed = 0;
    pc = 0xA0000000;
    sr = 0x700000F0;
    bank_rb = 1;
    bank_fr = 0;
    fpscr = 0x00040001;
    apply_host_fp_control();
    budget = SLICE_CYCLES;
    ipra = iprb = iprc = 0;
    last_group = 5;
    mem_count = 0;
    pending = 0;
    enabled = 0xFFFFFFFF;
    accept = 0;
    effective = 0;
    for (int k = 0; k < INT_SOURCE_COUNT; ++k) source_bit[k] = 1u << k;
    update_interrupt_priorities();
}

}  // namespace sh4
