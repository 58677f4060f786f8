// On-chip peripheral registers: the module tables, P4 read and write, the
// registers that map onto the processor record, and reset.
#include "cpu/onchip.h"

#include "cpu/scheduler.h"
#include "cpu/sh4.h"

namespace naomi2 {

namespace {

// init() turns each value into the readable and writable flags of a register record. The flags
// govern the plain path only: write() looks for an on_write callback before it tests writable, so
// a callback on an RO row would still receive writes.
enum class Access : uint8_t {
    RW,  // plain stored register
    RO,  // readable, writes ignored
    // With readable off, read() returns 0 before it looks at a callback or the stored word.
    WO,  // stored, reads 0
};

// Rows are used twice: init() copies size, access and mask into the register records, and reset()
// scans the rows again for the power-on values. A reset value changed here therefore shows only
// after the next reset().
struct RegRow {
    OnChip::ModuleId module;
    // Byte offset in the module, a multiple of 4. offset >> 2 indexes both regs and words, so it
    // must stay below REGS_PER_MODULE and below the module's entry in module_counts: 0x2C gives
    // index 11.
    uint32_t offset;
    // The one access width the register answers to. Narrower and wider accesses are both refused,
    // not split or merged.
    uint8_t size;
    Access access;
    // Applied by the plain store alone. A register with an on_write callback gets the unmasked
    // value, and the callback does its own masking.
    uint32_t mask = 0xFFFFFFFFu;
    // Written to the word as it stands, without the mask. That is also how an RO register such as
    // RFCR gets a value other than 0.
    uint32_t reset = 0;
};

using M = OnChip::ModuleId;

// Every register of the ten modules. Behaviour beyond the plain store is
// attached in init(); the rows give size, access, plain mask and reset value.
constexpr RegRow reg_rows[] = {
    // CCN
    {.module = M::CCN, .offset = 0x00, .size = 4, .access = Access::RW, .mask = 0xFFFFFCFF},  // PTEH
    {.module = M::CCN, .offset = 0x04, .size = 4, .access = Access::RW, .mask = 0x1FFFFDFF},  // PTEL
    {.module = M::CCN, .offset = 0x08, .size = 4, .access = Access::RW},                      // TTB
    {.module = M::CCN, .offset = 0x0C, .size = 4, .access = Access::RW},                      // TEA
    // No address translation exists; MMUCR only holds its bits.
    {.module = M::CCN, .offset = 0x10, .size = 4, .access = Access::RW, .mask = 0xFCFCFF01},  // MMUCR
    {.module = M::CCN, .offset = 0x14, .size = 1, .access = Access::RW},                      // BASRA
    {.module = M::CCN, .offset = 0x18, .size = 1, .access = Access::RW},                      // BASRB
    {.module = M::CCN, .offset = 0x1C, .size = 4, .access = Access::RW, .mask = 0x81A7},      // CCR
    {.module = M::CCN, .offset = 0x20, .size = 4, .access = Access::RW},                      // TRA
    {.module = M::CCN, .offset = 0x24, .size = 4, .access = Access::RW},                      // EXPEVT
    {.module = M::CCN, .offset = 0x28, .size = 4, .access = Access::RW},                      // INTEVT
    {.module = M::CCN, .offset = 0x30, .size = 4, .access = Access::RO},                      // PVR
    {.module = M::CCN, .offset = 0x34, .size = 4, .access = Access::RW, .mask = 0x0F},        // PTEA
    {.module = M::CCN, .offset = 0x38, .size = 4, .access = Access::RW},                      // QACR0
    {.module = M::CCN, .offset = 0x3C, .size = 4, .access = Access::RW},                      // QACR1
    {.module = M::CCN, .offset = 0x44, .size = 4, .access = Access::RO},                      // PRR
    // UBC: no break logic.
    {.module = M::UBC, .offset = 0x00, .size = 4, .access = Access::RW},                // BARA
    {.module = M::UBC, .offset = 0x04, .size = 1, .access = Access::RW, .mask = 0x0F},  // BAMRA
    {.module = M::UBC, .offset = 0x08, .size = 2, .access = Access::RW, .mask = 0x7F},  // BBRA
    {.module = M::UBC, .offset = 0x0C, .size = 4, .access = Access::RW},                // BARB
    {.module = M::UBC, .offset = 0x10, .size = 1, .access = Access::RW, .mask = 0x0F},  // BAMRB
    {.module = M::UBC, .offset = 0x14, .size = 2, .access = Access::RW, .mask = 0x7F},  // BBRB
    {.module = M::UBC, .offset = 0x18, .size = 4, .access = Access::RW},                // BDRB
    {.module = M::UBC, .offset = 0x1C, .size = 4, .access = Access::RW},                // BDMRB
    {.module = M::UBC, .offset = 0x20, .size = 2, .access = Access::RW, .mask = 0xC4C9},  // BRCR
    // BSC: no bus timing.
    {.module = M::BSC, .offset = 0x00, .size = 4, .access = Access::RW, .mask = 0x033EFFFD},  // BCR1
    {.module = M::BSC, .offset = 0x04, .size = 2, .access = Access::RW, .mask = 0x3FFD, .reset = 0x3FFC},  // BCR2
    {.module = M::BSC, .offset = 0x08, .size = 4, .access = Access::RW, .mask = 0x77777777, .reset = 0x77777777},  // WCR1
    {.module = M::BSC, .offset = 0x0C, .size = 4, .access = Access::RW, .mask = 0xFFFEEFFF, .reset = 0xFFFEEFFF},  // WCR2
    {.module = M::BSC, .offset = 0x10, .size = 4, .access = Access::RW, .mask = 0x07777777, .reset = 0x07777777},  // WCR3
    {.module = M::BSC, .offset = 0x14, .size = 4, .access = Access::RW, .mask = 0xF8BBFFFF},  // MCR
    {.module = M::BSC, .offset = 0x18, .size = 2, .access = Access::RW},                      // PCR
    {.module = M::BSC, .offset = 0x1C, .size = 2, .access = Access::RW, .mask = 0xFF},        // RTCSR
    {.module = M::BSC, .offset = 0x20, .size = 2, .access = Access::RW, .mask = 0xFF},        // RTCNT
    {.module = M::BSC, .offset = 0x24, .size = 2, .access = Access::RW, .mask = 0xFF},        // RTCOR
    {.module = M::BSC, .offset = 0x28, .size = 2, .access = Access::RO, .reset = 0x0011},     // RFCR
    {.module = M::BSC, .offset = 0x2C, .size = 4, .access = Access::RW},                      // PCTRA
    {.module = M::BSC, .offset = 0x30, .size = 2, .access = Access::RW},                      // PDTRA
    {.module = M::BSC, .offset = 0x40, .size = 4, .access = Access::RW, .mask = 0xFF},        // PCTRB
    {.module = M::BSC, .offset = 0x44, .size = 2, .access = Access::RW, .mask = 0x0F},        // PDTRB
    {.module = M::BSC, .offset = 0x48, .size = 2, .access = Access::RW},                      // GPIOIC
    // DMAC: SAR, DAR, DMATCR, CHCR for channels 0-3, then DMAOR; no transfers.
    {.module = M::DMAC, .offset = 0x00, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x04, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x08, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x0C, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x10, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x14, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x18, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x1C, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x20, .size = 4, .access = Access::RW},  // SAR2
    {.module = M::DMAC, .offset = 0x24, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x28, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x2C, .size = 4, .access = Access::RW},  // CHCR2
    {.module = M::DMAC, .offset = 0x30, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x34, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x38, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x3C, .size = 4, .access = Access::RW},
    {.module = M::DMAC, .offset = 0x40, .size = 4, .access = Access::RW},  // DMAOR
    // CPG: no clock or watchdog behaviour.
    {.module = M::CPG, .offset = 0x00, .size = 2, .access = Access::RW, .mask = 0x0FFF},  // FRQCR
    {.module = M::CPG, .offset = 0x04, .size = 1, .access = Access::RW},                  // STBCR
    {.module = M::CPG, .offset = 0x08, .size = 1, .access = Access::RW},                  // WTCNT
    {.module = M::CPG, .offset = 0x0C, .size = 2, .access = Access::RW, .mask = 0xFF},    // WTCSR
    {.module = M::CPG, .offset = 0x10, .size = 1, .access = Access::RW, .mask = 0x80},    // STBCR2
    // RTC: the clock does not run.
    {.module = M::RTC, .offset = 0x00, .size = 1, .access = Access::RO},                  // R64CNT
    {.module = M::RTC, .offset = 0x04, .size = 1, .access = Access::RW, .mask = 0x7F},    // RSECCNT
    {.module = M::RTC, .offset = 0x08, .size = 1, .access = Access::RW, .mask = 0x7F},    // RMINCNT
    {.module = M::RTC, .offset = 0x0C, .size = 1, .access = Access::RW, .mask = 0x3F},    // RHRCNT
    {.module = M::RTC, .offset = 0x10, .size = 1, .access = Access::RW, .mask = 0x07},    // RWKCNT
    {.module = M::RTC, .offset = 0x14, .size = 1, .access = Access::RW, .mask = 0x3F},    // RDAYCNT
    {.module = M::RTC, .offset = 0x18, .size = 1, .access = Access::RW, .mask = 0x1F},    // RMONCNT
    {.module = M::RTC, .offset = 0x1C, .size = 2, .access = Access::RW},                  // RYRCNT
    {.module = M::RTC, .offset = 0x20, .size = 1, .access = Access::RW},                  // RSECAR
    {.module = M::RTC, .offset = 0x24, .size = 1, .access = Access::RW},                  // RMINAR
    {.module = M::RTC, .offset = 0x28, .size = 1, .access = Access::RW, .mask = 0xBF},    // RHRAR
    {.module = M::RTC, .offset = 0x2C, .size = 1, .access = Access::RW, .mask = 0x87},    // RWKAR
    {.module = M::RTC, .offset = 0x30, .size = 1, .access = Access::RW, .mask = 0xBF},    // RDAYAR
    {.module = M::RTC, .offset = 0x34, .size = 1, .access = Access::RW, .mask = 0x9F},    // RMONAR
    {.module = M::RTC, .offset = 0x38, .size = 1, .access = Access::RW, .mask = 0x99},    // RCR1
    {.module = M::RTC, .offset = 0x3C, .size = 1, .access = Access::RW, .reset = 0x09},   // RCR2
    // INTC
    {.module = M::INTC, .offset = 0x00, .size = 2, .access = Access::RW, .mask = 0x4380},  // ICR
    {.module = M::INTC, .offset = 0x04, .size = 2, .access = Access::RW},  // IPRA
    {.module = M::INTC, .offset = 0x08, .size = 2, .access = Access::RW},  // IPRB
    {.module = M::INTC, .offset = 0x0C, .size = 2, .access = Access::RW},  // IPRC
    {.module = M::INTC, .offset = 0x10, .size = 2, .access = Access::RO},  // IPRD
    // TMU
    {.module = M::TMU, .offset = 0x00, .size = 1, .access = Access::RW, .mask = 0x01},  // TOCR
    {.module = M::TMU, .offset = 0x04, .size = 1, .access = Access::RW},                // TSTR
    {.module = M::TMU, .offset = 0x08, .size = 4, .access = Access::RW, .reset = 0xFFFFFFFF},  // TCOR0
    {.module = M::TMU, .offset = 0x0C, .size = 4, .access = Access::RW},                // TCNT0
    {.module = M::TMU, .offset = 0x10, .size = 2, .access = Access::RW},                // TCR0
    {.module = M::TMU, .offset = 0x14, .size = 4, .access = Access::RW, .reset = 0xFFFFFFFF},  // TCOR1
    {.module = M::TMU, .offset = 0x18, .size = 4, .access = Access::RW},                // TCNT1
    {.module = M::TMU, .offset = 0x1C, .size = 2, .access = Access::RW},                // TCR1
    {.module = M::TMU, .offset = 0x20, .size = 4, .access = Access::RW, .reset = 0xFFFFFFFF},  // TCOR2
    {.module = M::TMU, .offset = 0x24, .size = 4, .access = Access::RW},                // TCNT2
    {.module = M::TMU, .offset = 0x28, .size = 2, .access = Access::RW},                // TCR2
    {.module = M::TMU, .offset = 0x2C, .size = 4, .access = Access::RO},                // TCPR2
    // SCI: no transfer behaviour.
    {.module = M::SCI, .offset = 0x00, .size = 1, .access = Access::RW},                // SCSMR1
    {.module = M::SCI, .offset = 0x04, .size = 1, .access = Access::RW, .reset = 0xFF},  // SCBRR1
    {.module = M::SCI, .offset = 0x08, .size = 1, .access = Access::RW},                // SCSCR1
    {.module = M::SCI, .offset = 0x0C, .size = 1, .access = Access::RW, .reset = 0xFF},  // SCTDR1
    {.module = M::SCI, .offset = 0x10, .size = 1, .access = Access::RW, .mask = 0xF9, .reset = 0x84},  // SCSSR1
    {.module = M::SCI, .offset = 0x14, .size = 1, .access = Access::RO},                // SCRDR1
    {.module = M::SCI, .offset = 0x18, .size = 1, .access = Access::RW, .mask = 0x8F},  // SCSCMR1
    // SCIF (behaviour attached in the serial port's init).
    {.module = M::SCIF, .offset = 0x00, .size = 2, .access = Access::RW},                // SCSMR2
    {.module = M::SCIF, .offset = 0x04, .size = 1, .access = Access::RW, .reset = 0xFF},  // SCBRR2
    {.module = M::SCIF, .offset = 0x08, .size = 2, .access = Access::RW},                // SCSCR2
    {.module = M::SCIF, .offset = 0x0C, .size = 1, .access = Access::WO},                // SCFTDR2
    {.module = M::SCIF, .offset = 0x10, .size = 2, .access = Access::RW, .reset = 0x0060},  // SCFSR2
    {.module = M::SCIF, .offset = 0x14, .size = 1, .access = Access::RO},                // SCFRDR2
    {.module = M::SCIF, .offset = 0x18, .size = 2, .access = Access::RW},                // SCFCR2
    {.module = M::SCIF, .offset = 0x1C, .size = 2, .access = Access::RO},                // SCFDR2
    {.module = M::SCIF, .offset = 0x20, .size = 2, .access = Access::RW},                // SCSPTR2
    {.module = M::SCIF, .offset = 0x24, .size = 2, .access = Access::RW, .mask = 0x01},  // SCLSR2
};

// Register indices in use per module, in module order.
constexpr int32_t module_counts[OnChip::MODULE_COUNT] = {18, 9, 19, 17, 5, 16, 5, 12, 8, 10};

// Reset clears the modules in this order (only the timer and serial port's
// slot arming can observe it).
constexpr OnChip::ModuleId reset_order[OnChip::MODULE_COUNT] = {
    M::BSC, M::CCN, M::CPG, M::DMAC, M::INTC, M::RTC, M::SCIF, M::SCI, M::TMU, M::UBC};

// These addresses are compared in full, before the module decode, so their shortcuts in read() and
// write() apply to this exact address and to any access size.
constexpr uint32_t ADDR_INTEVT = 0xFF000028;
constexpr uint32_t ADDR_QACR0 = 0xFF000038;
constexpr uint32_t ADDR_QACR1 = 0xFF00003C;
constexpr uint32_t ADDR_CHCR2 = 0xFFA0002C;
constexpr uint32_t PVR_VALUE = 0x040205C1;

// Keeps the low `size` bytes: 0x12345678 becomes 0x5678 for size 2 and 0x78 for size 1. Any other
// size passes the value through unchanged.
uint32_t cut(uint32_t value, int size) {
    return size == 1 ? (value & 0xFF) : size == 2 ? (value & 0xFFFF) : value;
}

// Finds the module from address bits 28-16. Bits 31-29 are dropped, so 0x1FD80008 decodes like
// 0xFFD80008: both give code 0x1FD8, which is index 7, the TMU.
int module_of(uint32_t address) {
    const uint32_t code = (address >> 16) & 0x1FFF;
    // module_codes follows the ModuleId order, so the position found can index `modules` directly.
    for (int m = 0; m < OnChip::MODULE_COUNT; ++m)
        if (OnChip::module_codes[m] == code) return m;
    // Callers treat -1 as an unmapped address: reads give 0 and writes are dropped.
    return -1;
}

}  // namespace

// Builds the records in a fixed order: blank them all, fill them from the rows, then attach
// callbacks. It loads no register values; the words get their power-on contents in reset().
void OnChip::init() {
    for (Module& m : modules) {
        for (int i = 0; i < REGS_PER_MODULE; ++i) {
            // A blank record has size 0, which no 1, 2 or 4 byte access matches. Gaps below a
            // module's count, such as CCN offset 0x2C, thus read 0 and ignore writes.
            m.regs[i] = Reg{};
            // Points into this same object, so copying an OnChip would leave the copy's records
            // using the original's words.
            m.regs[i].storage = &m.words[i];
        }
    }
    // The count is the highest index in use plus one, not the number of registers: CCN ends at
    // offset 0x44, index 17, so its count is 18 although it has gaps.
    for (int m = 0; m < MODULE_COUNT; ++m) modules[m].count = module_counts[m];
    for (const RegRow& row : reg_rows) {
        Reg& r = modules[row.module].regs[row.offset >> 2];
        r.size = row.size;
        r.readable = row.access != Access::WO;
        r.writable = row.access != Access::RO;
        r.mask = row.mask;
        r.fixed = 0;
    }
    // The callbacks have to be attached after the blanking loop above, which would otherwise
    // discard them.
    init_ccn();
    init_intc();
    init_tmu();
    init_scif();

    // Port A: the board may route the pins to a device.
    Reg& pdtra = modules[BSC].regs[0x30 >> 2];
    // The hook is tested at each read, so it may be set or replaced after init(). read() trims
    // what it returns to 16 bits.
    pdtra.on_read = [this] {
        return pdtra_read_hook ? pdtra_read_hook() : modules[BSC].words[0x30 >> 2];
    };
    // A callback replaces the plain store, so it must keep the word itself. The word is updated
    // before the hook runs, and without a read hook it is what a later read returns.
    pdtra.on_write = [this](uint32_t v) {
        modules[BSC].words[0x30 >> 2] = v;
        if (pdtra_write_hook) pdtra_write_hook(v);
    };
}

// TRA, EXPEVT and INTEVT live in the processor record, where exception and interrupt entry set the
// latter two; the module's words for them are not used. `cpu` is dereferenced when a callback
// runs, so it must be set before the first access.
void OnChip::init_ccn() {
    Reg* r = modules[CCN].regs;
    r[0x20 >> 2].on_read = [this] { return cpu->tra; };
    // Keeps bits 9-2: writing 0x123 leaves 0x120.
    r[0x20 >> 2].on_write = [this](uint32_t v) { cpu->tra = v & 0x3FC; };
    r[0x24 >> 2].on_read = [this] { return cpu->expevt; };
    r[0x24 >> 2].on_write = [this](uint32_t v) { cpu->expevt = v & 0xFFF; };
    // read() answers the exact INTEVT address itself. This callback serves the aliases that differ
    // in undecoded bits, such as 0xFF000128, which also gives index 10.
    r[0x28 >> 2].on_read = [this] { return cpu->intevt; };
    r[0x28 >> 2].on_write = [this](uint32_t v) { cpu->intevt = v & 0xFFF; };
    // The word behind PVR stays 0 and is not what a read returns. Writes are dropped, since the
    // record has no write callback and is not writable.
    r[0x30 >> 2].on_read = [] { return PVR_VALUE; };
    // Writes never reach these two records (write step 1 takes them first).
    r[0x38 >> 2].on_read = [this] { return qacr0; };
    // The members hold bits 4-2 only, so writing 0xFF to QACR1 reads back as 0x1C.
    r[0x3C >> 2].on_read = [this] { return qacr1; };
}

// The loop index is the word index: 1 to 3 are offsets 0x04, 0x08 and 0x0C. ICR at index 0 and
// IPRD at index 4 keep the plain behaviour of their rows.
void OnChip::init_intc() {
    // IPRA-IPRC: only a changed value rebuilds the processor's bit assignment.
    for (int i = 1; i <= 3; ++i) {
        // `i` is captured by value because the callback outlives the loop.
        modules[INTC].regs[i].on_write = [this, i](uint32_t v) {
            uint32_t* w = modules[INTC].words;
            // The rebuild tests each interrupt source against each of the 16 levels and moves the
            // pending and enabled bits, so rewriting the same value is worth skipping.
            if (w[i] == v) return;
            w[i] = v;
            // The copies must be in place before the rebuild, which takes its levels from the
            // processor's fields and not from these words. Writing 0x5000 to IPRA, for example,
            // puts TUNI0 at level 5, from its top nibble.
            cpu->ipra = w[1];
            cpu->iprb = w[2];
            cpu->iprc = w[3];
            // This also refreshes the accept mask and the effective set, but does not enter an
            // interrupt that has just become acceptable.
            cpu->update_interrupt_priorities();
        };
    }
}

// Decodes module, then index, then checks the size; whatever fails on the way reads as 0 and
// raises nothing. A 4-byte read at 0xFFD8000C gives module 7, index 3, TCNT0; a 2-byte read there
// gives 0.
uint32_t OnChip::read(uint32_t address, int size) {
    // Answered at any width, ahead of the size check: with INTEVT at 0x320, a byte read returns
    // 0x20.
    if (address == ADDR_INTEVT) return cut(cpu->intevt, size);
    // Also readable at any width, straight from the stored word. Writes have no such shortcut and
    // must be 4 bytes wide.
    if (address == ADDR_CHCR2) return cut(modules[DMAC].words[CHCR2_INDEX], size);
    const int m = module_of(address);
    // Registers start on 4-byte boundaries, so address + 2 of a 4-byte register reads 0 and not
    // its upper half.
    if (m < 0 || (address & 3) != 0) return 0;
    const Module& mod = modules[m];
    // Six bits allow indices up to 63, while the arrays hold 20 entries. The count check below is
    // what keeps the access inside them.
    const uint32_t index = (address >> 2) & 0x3F;
    if (index >= static_cast<uint32_t>(mod.count)) return 0;
    const Reg& r = mod.regs[index];
    if (r.readable == 0 || r.size != size) return 0;
    // A callback wins over the stored word, and its result is trimmed to the access size too.
    return cut(r.on_read ? r.on_read() : *r.storage, size);
}

// Takes the two QACR addresses first, then decodes as read() does. Writes that match no register,
// or have the wrong size, vanish silently.
void OnChip::write(uint32_t address, uint32_t value, int size) {
    if (address == ADDR_QACR0) {
        // Only bits 4-2 are kept. The value goes to the member and not to the module's word, so
        // the read callback has to return the member.
        qacr0 = value & 0x1C;
        return;
    }
    if (address == ADDR_QACR1) {
        qacr1 = value & 0x1C;
        return;
    }
    const int m = module_of(address);
    if (m < 0 || (address & 3) != 0) return;
    Module& mod = modules[m];
    const uint32_t index = (address >> 2) & 0x3F;
    if (index >= static_cast<uint32_t>(mod.count)) return;
    Reg& r = mod.regs[index];
    if (r.size != size) return;
    // Trimmed before the callback sees it. The priority registers compare the value with their
    // stored 16-bit word, and stray upper bits would make an unchanged value look new.
    value = cut(value, size);
    // A callback bypasses writable, mask and fixed alike. The plain store replaces the whole word,
    // so bits outside the mask become 0 and do not keep their old value: BCR2, with mask 0x3FFD,
    // holds 0x3FFD after a write of 0xFFFF.
    if (r.on_write) {
        r.on_write(value);
    } else if (r.writable != 0) {
        *r.storage = (value & r.mask) | r.fixed;
    }
}

// Restores values only. Sizes, masks and callbacks from init() stay in place, so it can run again
// without another init().
void OnChip::reset() {
    for (ModuleId m : reset_order) {
        // Words are cleared directly, without the write callbacks. The processor's copies of IPRA
        // to IPRC are therefore not touched here and depend on the processor's own reset.
        for (uint32_t& w : modules[m].words) w = 0;
        // Each pass scans the whole table and picks out this module's rows. Rows with a reset
        // value of 0 are skipped because the word was just cleared.
        for (const RegRow& row : reg_rows)
            if (row.module == m && row.reset != 0) modules[m].words[row.offset >> 2] = row.reset;
        // The serial port and timer resets run once their own words hold power-on values, such as
        // 0x0060 in SCFSR2 and 0xFFFFFFFF in TCOR0. reset_order puts the serial port first.
        if (m == SCIF) reset_scif();
        if (m == TMU) reset_tmu();
    }
    // These live outside the module words, so the loop above does not clear them.
    qacr0 = 0;
    qacr1 = 0;
}

}  // namespace naomi2
