// Interrupt bit assignment, interrupt entry and exception entry.
#include <utility>

#include "cpu/interp.h"

namespace sh4 {

namespace {

enum class LevelFrom : uint8_t { FIXED, IPRA, IPRB, IPRC };

struct SourceRow {
    uint32_t intevt;
    LevelFrom from;
    uint8_t shift;  // nibble position in the register (or in the fixed word)
};

// Fixed IRL levels 6, 4, 2 read in nibbles.
constexpr uint32_t FIXED_LEVELS = 0x246;

// Table order is the tie-break within one level.
constexpr SourceRow sources[INT_SOURCE_COUNT] = {
    {.intevt = 0x320, .from = LevelFrom::FIXED, .shift = 0},   // IRL level 6
    {.intevt = 0x360, .from = LevelFrom::FIXED, .shift = 4},   // IRL level 4
    {.intevt = 0x3A0, .from = LevelFrom::FIXED, .shift = 8},   // IRL level 2
    {.intevt = 0x600, .from = LevelFrom::IPRC, .shift = 0},    // H-UDI
    {.intevt = 0x620, .from = LevelFrom::IPRC, .shift = 12},   // GPIO
    {.intevt = 0x640, .from = LevelFrom::IPRC, .shift = 8},    // DMTE0
    {.intevt = 0x660, .from = LevelFrom::IPRC, .shift = 8},    // DMTE1
    {.intevt = 0x680, .from = LevelFrom::IPRC, .shift = 8},    // DMTE2
    {.intevt = 0x6A0, .from = LevelFrom::IPRC, .shift = 8},    // DMTE3
    {.intevt = 0x6C0, .from = LevelFrom::IPRC, .shift = 8},    // DMAE
    {.intevt = 0x400, .from = LevelFrom::IPRA, .shift = 12},   // TUNI0
    {.intevt = 0x420, .from = LevelFrom::IPRA, .shift = 8},    // TUNI1
    {.intevt = 0x440, .from = LevelFrom::IPRA, .shift = 4},    // TUNI2
    {.intevt = 0x460, .from = LevelFrom::IPRA, .shift = 4},    // TICPI2
    {.intevt = 0x480, .from = LevelFrom::IPRA, .shift = 0},    // RTC ATI
    {.intevt = 0x4A0, .from = LevelFrom::IPRA, .shift = 0},    // RTC PRI
    {.intevt = 0x4C0, .from = LevelFrom::IPRA, .shift = 0},    // RTC CUI
    {.intevt = 0x4E0, .from = LevelFrom::IPRB, .shift = 4},    // SCI ERI
    {.intevt = 0x500, .from = LevelFrom::IPRB, .shift = 4},    // SCI RXI
    {.intevt = 0x520, .from = LevelFrom::IPRB, .shift = 4},    // SCI TXI
    {.intevt = 0x540, .from = LevelFrom::IPRB, .shift = 4},    // SCI TEI
    {.intevt = 0x700, .from = LevelFrom::IPRC, .shift = 4},    // SCIF ERI
    {.intevt = 0x720, .from = LevelFrom::IPRC, .shift = 4},    // SCIF RXI
    {.intevt = 0x740, .from = LevelFrom::IPRC, .shift = 4},    // SCIF BRI
    {.intevt = 0x760, .from = LevelFrom::IPRC, .shift = 4},    // SCIF TXI
    {.intevt = 0x560, .from = LevelFrom::IPRB, .shift = 12},   // WDT ITI
    {.intevt = 0x580, .from = LevelFrom::IPRB, .shift = 8},    // REF RCMI
    {.intevt = 0x5A0, .from = LevelFrom::IPRB, .shift = 8},    // REF ROVI
};

uint32_t level_of(const Cpu& c, const SourceRow& s) {
    uint32_t word = 0;
    switch (s.from) {
    case LevelFrom::FIXED: word = FIXED_LEVELS; break;
    case LevelFrom::IPRA: word = c.ipra; break;
    case LevelFrom::IPRB: word = c.iprb; break;
    case LevelFrom::IPRC: word = c.iprc; break;
    }
    return (word >> s.shift) & 15;
}

// SR on any entry: MD, RB and BL set; FD, M, Q, IMASK and S kept.
void enter_common(Cpu& c, uint32_t spc) {
    c.ssr = c.get_sr();
    c.spc = spc;
    c.sgr = c.r[15];
    c.sr = (c.sr & 0x83F2) | 0x70000000;
    if (c.bank_rb != 1) {
        for (int i = 0; i < 8; ++i) std::swap(c.r[i], c.r_bank[i]);
        c.bank_rb = 1;
    }
    c.accept = 0;
    c.effective = 0;
}

}  // namespace

void Cpu::update_interrupt_priorities() {
    const uint32_t old_pending = pending, old_enabled = enabled;
    pending = 0;
    enabled = 0;
    // Bits rise with level and, within a level, with table position, so the
    // highest set bit is always the interrupt to take.
    uint32_t i = 0;
    for (uint32_t j = 0; j < 16; ++j) {
        for (int k = 0; k < INT_SOURCE_COUNT; ++k) {
            if (level_of(*this, sources[k]) != j) continue;
            code_of_bit[i] = sources[k].intevt;
            const uint32_t old_bit = source_bit[k];
            source_bit[k] = 1u << i;
            if ((old_pending & old_bit) != 0) pending |= 1u << i;
            if ((old_enabled & old_bit) != 0) enabled |= 1u << i;
            ++i;
        }
        level_mask[j] = i >= 32 ? 0xFFFFFFFFu : (1u << i) - 1;
    }
    update_accept();
}

void Cpu::update_accept() {
    accept = (sr & SR_BL) != 0 ? 0 : ~level_mask[(sr >> 4) & 15];
    effective = pending & enabled & accept;
}

void Cpu::reevaluate_interrupts() {
    update_accept();
    if (effective != 0) take_interrupt();
}

bool Cpu::take_interrupt() {
    if (effective == 0) return false;
    const int b = 31 - __builtin_clz(effective);
    intevt = code_of_bit[b];
    enter_common(*this, pc);
    pc = vbr + 0x600;
    transfer = TRANSFER_COMPUTED;
    return true;
}

void Cpu::enter_exception(uint32_t at, uint32_t code) {
    expevt = code;
    enter_common(*this, at);
    pc = vbr + 0x100;
    transfer = TRANSFER_COMPUTED;
    budget -= 5;
}

}  // namespace sh4
