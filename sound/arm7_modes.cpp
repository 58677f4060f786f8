// Processor modes: banked registers, CPSR writes, reset values and the
// exception entries.
#include "sound/arm7.h"

namespace arm7 {

namespace {

// The bank of a mode with its own R13, R14 and SPSR (IRQ, SVC, ABT, UND).
struct Bank {
    uint32_t* r13;
    uint32_t* r14;
    uint32_t* spsr;
};

// Leaves `out` untouched when it returns false, so the pointers may be followed only after a true
// result.
bool own_bank(Cpu& c, int32_t mode, Bank& out) {
    switch (mode) {
    case MODE_IRQ: out = {&c.irq_r13, &c.irq_r14, &c.irq_spsr}; return true;
    case MODE_SVC: out = {&c.svc_r13, &c.svc_r14, &c.svc_spsr}; return true;
    case MODE_ABT: out = {&c.abt_r13, &c.abt_r14, &c.abt_spsr}; return true;
    case MODE_UND: out = {&c.und_r13, &c.und_r14, &c.und_spsr}; return true;
    default: return false;
    }
}

// An exchange is its own inverse, so entering and leaving FIQ share it. Outside FIQ mode
// other_r8_r12 holds the FIQ registers, inside it the user ones; callers exchange R12 themselves.
void swap_r8_r11(Cpu& c) {
    for (int i = 0; i < 4; ++i) {
        uint32_t t = c.r[8 + i];
        c.r[8 + i] = c.other_r8_r12[i];
        c.other_r8_r12[i] = t;
    }
}

// Bits 7 and 6 disable, so they are inverted: status 0x60000050 gives flags 0x60000000, IRQ on,
// FIQ off.
void apply_status(Cpu& c, uint32_t status) {
    c.flags = status & 0xF0000000u;
    c.irq_enabled = (status & 0x80u) ? 0 : 1;
    c.fiq_enabled = (status & 0x40u) ? 0 : 1;
    c.fiq_take = (c.fiq_enabled && c.fiq_line) ? 1u : 0u;
}

}  // namespace

// With `save` (exception entry) the old status goes into the new mode's SPSR and stays in force.
// Without it (exception return) the SPSR of the mode being left becomes the status: leaving SVC
// with SPSR 0x60000010 sets Z and C and enables both interrupts. Banking out before banking in
// makes a switch to the same mode keep its registers.
void Cpu::switch_mode(uint32_t new_mode, bool save) {
    const uint32_t composed = compose_cpsr();
    cpsr = composed;
    uint32_t restore;
    Bank bank;

    // Bank out the mode being left.
    if (mode == MODE_USR || mode == MODE_SYS) {
        usr_r13 = r[13];
        usr_r14 = r[14];
        // These modes have no SPSR of their own, so the current status stands in and a switch
        // without `save` keeps it.
        spsr = composed;
        restore = composed;
    } else if (mode == MODE_FIQ) {
        swap_r8_r11(*this);
        uint32_t fiq_r12 = r[12];
        r[12] = other_r8_r12[4];
        other_r8_r12[4] = fiq_r12;
        fiq_r13 = r[13];
        fiq_r14 = r[14];
        fiq_spsr = spsr;
        restore = spsr;
    } else if (own_bank(*this, mode, bank)) {
        *bank.r13 = r[13];
        *bank.r14 = r[14];
        *bank.spsr = spsr;
        restore = spsr;
    } else {
        restore = spsr;
    }

    // Bank in the new mode.
    const int32_t m = static_cast<int32_t>(new_mode);
    bool valid = true;
    if (m == MODE_USR || m == MODE_SYS) {
        r[13] = usr_r13;
        r[14] = usr_r14;
    } else if (m == MODE_FIQ) {
        swap_r8_r11(*this);
        uint32_t fiq_r12 = other_r8_r12[4];
        other_r8_r12[4] = r[12];
        r[12] = fiq_r12;
        r[13] = fiq_r13;
        r[14] = fiq_r14;
        spsr = save ? composed : fiq_spsr;
    } else if (own_bank(*this, m, bank)) {
        r[13] = *bank.r13;
        r[14] = *bank.r14;
        spsr = save ? composed : *bank.spsr;
    } else {
        // No such mode: the processor stops until it is released from reset.
        running = 0;
        valid = false;
    }
    mode = m;

    const uint32_t status = (save || !valid) ? composed : restore;
    apply_status(*this, status);
    cpsr = (status & 0xF00000C0u) | new_mode;
}

void Cpu::write_cpsr(uint32_t fields, uint32_t value) {
    const uint32_t composed = compose_cpsr();
    cpsr = composed;
    uint32_t n = composed;
    // User mode may change only the top byte, through field bit 19 below.
    if (mode > MODE_USR) {
        if (fields & (1u << 16)) n = (composed & 0xF0000000u) | (value & 0xFFu);
        if (fields & (1u << 17)) n = (n & ~0x0000FF00u) | (value & 0x0000FF00u);
        if (fields & (1u << 18)) n = (n & ~0x00FF0000u) | (value & 0x00FF0000u);
    }
    if (fields & (1u << 19)) n = (value & 0xFF000000u) | (n & 0x00FFFFEFu);
    n |= 0x10u;  // there is no 26-bit mode: bit 4 always reads 1
    // This call banks the registers but may load the status from the SPSR, so the written value
    // has to be applied again afterwards.
    switch_mode(n & 0x1Fu, false);
    cpsr = n;
    apply_status(*this, n);
}

void Cpu::reset_registers() {
    for (auto& v : r) v = 0;
    r[13] = 0x03007F00u;
    r[15] = 4;
    // SVC mode with FIQ disabled and IRQ enabled, matching the separate fields set below.
    cpsr = 0x53;
    spsr = 0;
    irq_r13 = 0x03007FA0u;
    irq_r14 = irq_spsr = 0;
    for (auto& v : reserved0) v = 0;
    usr_r13 = usr_r14 = 0;
    svc_r13 = 0x03007FE0u;
    svc_r14 = svc_spsr = 0;
    abt_r13 = abt_r14 = abt_spsr = 0;
    und_r13 = und_r14 = und_spsr = 0;
    for (auto& v : other_r8_r12) v = 0;
    fiq_r13 = fiq_r14 = fiq_spsr = 0;
    flags = 0;
    pc = 0;
    fiq_take = 0;
    for (auto& v : reserved1) v = 0;
    mode = MODE_SVC;
    irq_enabled = 1;
    fiq_enabled = 0;
    fiq_line = 0;
}

void Cpu::reset() {
    reset_registers();
    budget = 0;
    running = 0;
}

void Cpu::write_reset(bool hold) {
    if (hold) {
        running = 0;
    } else if (!running) {
        // Registers are reset on release, not on hold; releasing a running processor changes
        // nothing.
        reset_registers();
        running = 1;
    }
}

void Cpu::enter_fiq() {
    // The switch comes first so that R14 is the FIQ bank's. It also recomputes fiq_take, which is
    // therefore cleared afterwards.
    switch_mode(MODE_FIQ, true);
    r[14] = pc + 4;
    irq_enabled = 0;
    fiq_enabled = 0;
    pc = 0x1C;
    fiq_take = 0;
}

// FIQ stays as it was; only IRQ is masked.
void Cpu::enter_swi() {
    switch_mode(MODE_SVC, true);
    r[14] = pc;  // pc already names the instruction after the SWI
    irq_enabled = 0;
    pc = 0x08;
}

void Cpu::enter_undefined() {
    switch_mode(MODE_UND, true);
    r[14] = pc;
    irq_enabled = 0;
    pc = 0x04;
}

}  // namespace arm7
