#pragma once
// The SH-4's on-chip peripheral registers of the P4 area (0xFF000000 up):
// ten modules of register records, the store-queue area registers, the port
// A hooks, the timer unit (TMU) and the serial port with FIFO (SCIF).
//
// Wiring (by the board): set `cpu` and `scheduler`, optionally the two PDTRA
// hooks, then init() once. reset() after the scheduler and the processor
// have been reset (it arms slots 11 and disarms 12 to 15).
#include <cstdint>
#include <functional>

#include "base/event_slots.h"

namespace sh4 {
struct Cpu;
}

namespace naomi2 {

class Scheduler;

class OnChip {
public:
    static constexpr int REGS_PER_MODULE = 20;

    // One register record.
    struct Reg {
        uint8_t size = 0;      // access size it accepts: 1, 2 or 4; 0 = no register
        uint8_t readable = 0;  // reads allowed
        uint8_t writable = 0;  // a write without callback stores into storage
        uint32_t mask = 0xFFFFFFFFu;  // bits a plain write may change
        uint32_t fixed = 0;           // bits a plain write forces to 1
        uint32_t* storage = nullptr;  // where the value lives
        std::function<uint32_t()> on_read;        // supplies the value of a read
        std::function<void(uint32_t)> on_write;   // receives every write instead of the store
    };

    // Registers indexed by address bits 7-2; bits 15-8 are not decoded.
    struct Module {
        Reg regs[REGS_PER_MODULE];
        uint32_t words[REGS_PER_MODULE]{};
        int32_t count = 0;
    };

    // Module order (also the order of `modules`).
    enum ModuleId : int { CCN, UBC, BSC, DMAC, CPG, RTC, INTC, TMU, SCI, SCIF, MODULE_COUNT };
    // Module codes, (address >> 16) & 0x1FFF, in module order.
    static constexpr uint32_t module_codes[MODULE_COUNT] = {
        0x1F00, 0x1F20, 0x1F80, 0x1FA0, 0x1FC0, 0x1FC8, 0x1FD0, 0x1FD8, 0x1FE0, 0x1FE8};

    // Scheduler slots.
    static constexpr int SLOT_SCIF_TX = slot::kScifTx;
    static constexpr int SLOT_SCIF_BREAK = slot::kScifBreak;
    static constexpr int SLOT_TMU0 = slot::kTmu0;  // channel c uses SLOT_TMU0 + c

    // Word indices inside the modules that other parts of the board read.
    static constexpr int CCR_INDEX = 7;     // CCN +0x1C
    static constexpr int SAR2_INDEX = 8;    // DMAC +0x20
    static constexpr int CHCR2_INDEX = 11;  // DMAC +0x2C
    static constexpr uint32_t CCR_ORA = 1u << 5;
    static constexpr uint32_t CCR_OIX = 1u << 7;

    Module modules[MODULE_COUNT];
    uint32_t qacr0 = 0;  // area bits only (written value & 0x1C)
    uint32_t qacr1 = 0;
    std::function<uint32_t()> pdtra_read_hook;       // port A pins in; empty = plain register
    std::function<void(uint32_t)> pdtra_write_hook;  // port A pins out
    sh4::Cpu* cpu = nullptr;
    Scheduler* scheduler = nullptr;

    // Timer state, one entry per channel. count(c) =
    // tmu_base - ((T >> tmu_shift) & tmu_running), T the exact processor time.
    int32_t tmu_shift[3]{};
    int32_t tmu_tpsc[3]{-1, -1, -1};
    uint64_t tmu_running[3]{};
    int64_t tmu_base[3]{};

    // Serial port state.
    int32_t scif_frame_bits = 10;
    int32_t scif_bit_cycles = 32770;
    uint32_t scif_status_read = 0;  // SCFSR2 as software last read it
    int32_t scif_tx_count = 0;      // bytes waiting in the transmit FIFO, 0..16
    uint8_t scif_tx_busy = 0;       // a character is being sent

    OnChip() = default;
    OnChip(const OnChip&) = delete;
    OnChip& operator=(const OnChip&) = delete;

    // Fills the records and callbacks and installs the slot 11-15 events.
    // The callbacks capture `this`: an OnChip is never copied or moved.
    void init();
    // Power-on values of every module, QACR, the timers and the serial port.
    void reset();

    // P4 accesses; size 1, 2 or 4.
    uint32_t read(uint32_t address, int size);
    void write(uint32_t address, uint32_t value, int size);

    uint32_t ccr() const { return modules[CCN].words[CCR_INDEX]; }
    uint32_t sar2() const { return modules[DMAC].words[SAR2_INDEX]; }

    // Timer unit.
    void write_tmu_control(int channel);
    void write_tmu_start(uint32_t value);
    int64_t tmu_underflow(int channel, int64_t negative_count);
    int64_t tmu_count(int channel) const;
    uint32_t read_tmu_count(int channel);
    void write_tmu_count(int channel, uint32_t value);

    // Serial port.
    void update_scif_interrupts();
    int32_t scif_char_cycles() const { return scif_frame_bits * scif_bit_cycles; }

private:
    uint64_t exact_time() const;
    void rearm_tmu(int channel);
    int tmu_event(int channel);
    void scif_recompute_timing();
    int scif_tx_event();
    void scif_set_status(uint32_t bits);
    uint32_t scif_trigger_level() const;
    void reset_tmu();
    void reset_scif();
    void init_ccn();
    void init_intc();
    void init_tmu();
    void init_scif();
};

}  // namespace naomi2
