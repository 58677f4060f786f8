#pragma once
// The sound chip's ARM7 as the rest of the system sees it: the processor
// record, the bus it reaches wave memory and the chip's registers through,
// and the entry points the sound chip drives it with.
#include <cstddef>
#include <cstdint>

namespace arm7 {

// Mode numbers (CPSR bits 4-0). Any other value is an invalid mode.
inline constexpr int32_t MODE_USR = 0x10;
inline constexpr int32_t MODE_FIQ = 0x11;
inline constexpr int32_t MODE_IRQ = 0x12;
inline constexpr int32_t MODE_SVC = 0x13;
inline constexpr int32_t MODE_ABT = 0x17;
inline constexpr int32_t MODE_UND = 0x1B;
inline constexpr int32_t MODE_SYS = 0x1F;

// Flag bits of Cpu::flags and of the composed CPSR.
inline constexpr uint32_t FLAG_N = 1u << 31;
inline constexpr uint32_t FLAG_Z = 1u << 30;
inline constexpr uint32_t FLAG_C = 1u << 29;
inline constexpr uint32_t FLAG_V = 1u << 28;

// Cycles the run slice adds to the budget per output sample.
inline constexpr int32_t SLICE_CYCLES = 512;
// Cycles charged for every instruction, executed or not.
inline constexpr int32_t INSN_CYCLES = 6;

// The processor's view of memory. Handlers use the data members as a direct
// path into plain memory and call the virtual operations for everything else
// (the slot order is fixed).
class Bus {
public:
    virtual uint32_t fetch32(uint32_t address) = 0;                // slot 0
    virtual uint32_t read8(uint32_t address) = 0;                  // slot 1, zero-extended
    virtual uint32_t read16(uint32_t address) = 0;                 // slot 2, zero-extended
    virtual uint32_t read32(uint32_t address) = 0;                 // slot 3, rotated when unaligned
    virtual void write8(uint32_t address, uint32_t value) = 0;     // slot 4, low 8 bits
    virtual void write16(uint32_t address, uint32_t value) = 0;    // slot 5, low 16 bits
    virtual void write32(uint32_t address, uint32_t value) = 0;    // slot 6
    virtual ~Bus() = default;                                      // slots 7, 8

    uint8_t* fetch_base = nullptr;       // instruction memory, or null: use fetch32
    uint32_t fetch_mask = 0;             // applied to pc for the direct fetch
    uint8_t* data_base = nullptr;        // data memory, or null: use the virtuals
    uint32_t data_limit = 0;             // masked addresses below this go direct
    uint32_t data_mask = 0;              // applied to data addresses first
    uint32_t* page_stamps = nullptr;     // one stamp per 4 KB page behind data_base, or null
    const uint32_t* stamp_now = nullptr; // the value a direct store stamps its page with
};

// The processor record. Plain data: the sound chip holds it and the board
// snapshot stores its bytes from r up to budget, so the layout is fixed
// (checked below).
struct Cpu {
    uint32_t r[16]{};        // current mode's registers; R15 = executing address + 8
    uint32_t cpsr = 0;       // last composed CPSR; the flags live in `flags`
    uint32_t spsr = 0;       // current mode's SPSR (USR/SYS: the CPSR when last left)
    uint32_t irq_r13 = 0, irq_r14 = 0;
    uint32_t irq_spsr = 0;
    uint32_t reserved0[5]{};
    uint32_t usr_r13 = 0, usr_r14 = 0;  // shared by USR and SYS
    uint32_t svc_r13 = 0, svc_r14 = 0, svc_spsr = 0;
    uint32_t abt_r13 = 0, abt_r14 = 0, abt_spsr = 0;
    uint32_t und_r13 = 0, und_r14 = 0, und_spsr = 0;
    uint32_t other_r8_r12[5]{};  // the R8-R12 set that is not current
    uint32_t fiq_r13 = 0, fiq_r14 = 0, fiq_spsr = 0;
    uint32_t flags = 0;      // N Z C V in bits 31-28, every other bit 0
    uint32_t pc = 0;         // next fetch; executing address + 4 inside a handler
    uint32_t fiq_take = 0;   // nonzero: enter FIQ at the next instruction boundary
    uint32_t reserved1[2]{};
    int32_t mode = MODE_SVC;
    uint8_t irq_enabled = 1;
    uint8_t fiq_enabled = 0;
    uint8_t running = 0;
    uint8_t fiq_line = 0;    // FIQ request from the sound chip
    int32_t budget = 0;      // cycles; negative = still owed to the slice
    Bus* bus = nullptr;

    // CPSR as the program sees it: flags, I, F and the mode; other bits 0.
    uint32_t compose_cpsr() const {
        return flags | (irq_enabled ? 0u : 0x80u) | (fiq_enabled ? 0u : 0x40u) |
               (static_cast<uint32_t>(mode) & 0x1Fu);
    }

    // Change mode and swap the banked registers. With `save` the new mode's
    // SPSR takes the current CPSR (exception entry); without it the status
    // comes back from the SPSR of the mode being left (exception return).
    // An invalid mode stops the processor.
    void switch_mode(uint32_t new_mode, bool save);

    // MSR to the CPSR: `fields` carries the field mask in bits 19-16 (the
    // instruction word may be passed as it is).
    void write_cpsr(uint32_t fields, uint32_t value);

    // Board reset: the reset register values, running = 0, budget = 0.
    void reset();
    // The reset values of the registers alone; running and budget untouched.
    void reset_registers();
    // The ARM reset register's bit 0 as written: 1 holds the processor
    // (registers kept); 0 releases a held processor from its reset values
    // (budget kept) and leaves a running one alone.
    void write_reset(bool hold);

    // The FIQ request line from the sound chip's interrupt controller.
    void set_fiq_line(bool level) {
        fiq_line = level ? 1 : 0;
        fiq_take = (fiq_line && fiq_enabled) ? 1u : 0u;
    }

    // One output sample's worth of execution: budget -= 512, then run until
    // the budget is no longer negative. Does nothing unless running.
    void run_slice();

    // Exception entries (also used by the SWI and undefined handlers).
    void enter_fiq();
    void enter_swi();
    void enter_undefined();
};

static_assert(offsetof(Cpu, cpsr) == 64);
static_assert(offsetof(Cpu, usr_r13) == 104);
static_assert(offsetof(Cpu, other_r8_r12) == 148);
static_assert(offsetof(Cpu, flags) == 180);
static_assert(offsetof(Cpu, pc) == 184);
static_assert(offsetof(Cpu, fiq_take) == 188);
static_assert(offsetof(Cpu, mode) == 200);   // 50 words before it
static_assert(offsetof(Cpu, irq_enabled) == 204);
static_assert(offsetof(Cpu, fiq_line) == 207);
static_assert(offsetof(Cpu, budget) == 208);
static_assert(offsetof(Cpu, bus) == 216);

// Bytes of the record the snapshot stores: r up to and including budget.
inline constexpr size_t SNAPSHOT_BYTES = offsetof(Cpu, budget) + sizeof(int32_t);

}  // namespace arm7
