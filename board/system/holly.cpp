// System block register window and interrupt controller.
#include "board/system/holly.h"

#include <cstring>

#include "cpu/sh4.h"

namespace naomi2 {

namespace {

// make_register turns each of these into the readable and writable flags plus a Kind. At run time
// the flags are tested first, then a callback if one is installed, and only then the kind.
enum class Access : uint8_t {
    RW,       // plain stored register
    R,        // readable only
    W,        // writable (stored) but reads 0
    W_IGNORE, // accepted and dropped
    R_ZERO,   // reads 0 through a callback
    SUSPEND,  // G2 channel suspend: only bit 0 takes the write
};

// Describes a register at compile time, so the tables can be constexpr; init expands each row into
// a Holly::Register record, which can also carry callbacks.
struct Row {
    uint32_t offset;
    Access access;
    // Bits a plain write may set; the rest of the written value is discarded. It has no effect on
    // rows that refuse or drop writes.
    uint32_t mask = 0xFFFFFFFFu;
    // Bits ORed into the value on every plain write, after the mask. For SB_C2DSTAT a write of 0
    // stores 0x10000000 and a write of 0xFFFFFFFF stores 0x13FFFFE0.
    uint32_t fixed = 0;
};

// The plain part of the window, one row per register.
constexpr Row rows[] = {
    {.offset = 0x0000, .access = Access::RW, .mask = 0x03FFFFE0, .fixed = 0x10000000},  // SB_C2DSTAT
    {.offset = 0x0004, .access = Access::RW, .mask = 0x00FFFFE0},                       // SB_C2DLEN
    {.offset = 0x0010, .access = Access::RW, .mask = 0x07FFFFE0, .fixed = 0x08000000},  // SB_SDSTAW
    {.offset = 0x0014, .access = Access::RW, .mask = 0x07FFFFE0, .fixed = 0x08000000},  // SB_SDBAAW
    {.offset = 0x0018, .access = Access::RW, .mask = 0x1},         // SB_SDWLT
    {.offset = 0x001C, .access = Access::RW, .mask = 0x1},         // SB_SDLAS
    {.offset = 0x0040, .access = Access::RW, .mask = 0x1},         // SB_DBREQM
    {.offset = 0x0044, .access = Access::RW, .mask = 0x1F},        // SB_BAVLWC
    {.offset = 0x0048, .access = Access::RW, .mask = 0xF},         // SB_C2DPRYC
    {.offset = 0x004C, .access = Access::RW, .mask = 0x3},         // SB_C2DMAXL
    {.offset = 0x0060, .access = Access::R},                       // SB_SDDIV
    {.offset = 0x0080, .access = Access::R},                       // SB_TFREM
    {.offset = 0x0084, .access = Access::RW, .mask = 0x1},         // SB_LMMODE0
    {.offset = 0x0088, .access = Access::RW, .mask = 0x1},         // SB_LMMODE1
    {.offset = 0x008C, .access = Access::R_ZERO},                  // SB_FFST
    {.offset = 0x0090, .access = Access::W_IGNORE},                // SB_SFRES
    {.offset = 0x009C, .access = Access::R},                       // SB_SBREV
    {.offset = 0x00A0, .access = Access::RW, .mask = 0x80000000},  // SB_RBSPLT
    {.offset = 0x00A4, .access = Access::W_IGNORE},
    {.offset = 0x00AC, .access = Access::W_IGNORE},
    {.offset = 0x0140, .access = Access::RW, .mask = 0x3FFFFF},    // SB_PDTNRM
    {.offset = 0x0144, .access = Access::RW, .mask = 0xF},         // SB_PDTEXT
    {.offset = 0x0150, .access = Access::RW, .mask = 0x3FFFFF},    // SB_G2DTNRM
    {.offset = 0x0154, .access = Access::RW, .mask = 0xF},         // SB_G2DTEXT
    {.offset = 0x0C04, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_GDSTAR
    {.offset = 0x0C08, .access = Access::RW, .mask = 0x01FFFFFF},  // SB_GDLEN
    {.offset = 0x0C0C, .access = Access::RW, .mask = 0x1},         // SB_GDDIR
    {.offset = 0x0C14, .access = Access::RW},                      // SB_GDEN (G1 DMA hooks it)
    {.offset = 0x0C18, .access = Access::RW},                      // SB_GDST (G1 DMA hooks it)
    {.offset = 0x0C80, .access = Access::W},                       // SB_G1RRC
    {.offset = 0x0C84, .access = Access::W},
    {.offset = 0x0C88, .access = Access::W},
    {.offset = 0x0C8C, .access = Access::W},
    {.offset = 0x0C90, .access = Access::W},
    {.offset = 0x0C94, .access = Access::W},
    {.offset = 0x0CA0, .access = Access::W},
    {.offset = 0x0CA4, .access = Access::W},
    {.offset = 0x0CB0, .access = Access::RW},                      // SB_G1SYSM
    {.offset = 0x0CB4, .access = Access::W},
    {.offset = 0x0CB8, .access = Access::W},                       // SB_GDAPRO
    {.offset = 0x0CE4, .access = Access::W_IGNORE},
    {.offset = 0x0CF4, .access = Access::R},                       // SB_GDSTARD
    {.offset = 0x0CF8, .access = Access::R},                       // SB_GDLEND
    {.offset = 0x1000, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_ADSTAG
    {.offset = 0x1004, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_ADSTAR
    {.offset = 0x1080, .access = Access::R},                       // SB_G2ID
    {.offset = 0x1090, .access = Access::RW},                      // SB_G2DSTO
    {.offset = 0x1094, .access = Access::RW},                      // SB_G2TRTO
    {.offset = 0x1098, .access = Access::RW, .mask = 0x8},         // SB_G2MDMTO
    {.offset = 0x109C, .access = Access::RW, .mask = 0x8},         // SB_G2MDMW
    {.offset = 0x1400, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_PDSTAP
    {.offset = 0x1404, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_PDSTAR
    {.offset = 0x1408, .access = Access::RW, .mask = 0x00FFFFE0},  // SB_PDLEN
    {.offset = 0x140C, .access = Access::RW, .mask = 0x1},         // SB_PDDIR
    {.offset = 0x1410, .access = Access::RW, .mask = 0x1},         // SB_PDTSEL
    {.offset = 0x1414, .access = Access::RW, .mask = 0x1},         // SB_PDEN
    {.offset = 0x1480, .access = Access::W},                       // SB_PDAPRO
    {.offset = 0x14F0, .access = Access::R},                       // SB_PDSTAPD
    {.offset = 0x14F4, .access = Access::R},                       // SB_PDSTARD
    {.offset = 0x14F8, .access = Access::R},                       // SB_PDLEND
};

// Per G2 DMA channel, relative to its base.
constexpr Row g2_channel_rows[] = {
    {.offset = 0x08, .access = Access::RW, .mask = 0x81FFFFE0},  // length
    {.offset = 0x0C, .access = Access::RW, .mask = 0x1},         // direction
    {.offset = 0x10, .access = Access::RW, .mask = 0x7},         // trigger select
    {.offset = 0x14, .access = Access::RW, .mask = 0x1},         // enable
    {.offset = 0x1C, .access = Access::SUSPEND},                 // suspend
};
// Each base is added to the relative offsets above, so the enable word of the second channel lies
// at 0x1020 + 0x14 = 0x1034.
constexpr uint32_t g2_channel_bases[] = {0x1000, 0x1020, 0x1040, 0x1060};

// The Maple bus's registers: its own initialisation normally adds them with
// their callbacks; these plain forms fill in only what it left out.
constexpr Row maple_rows[] = {
    {.offset = 0x0404, .access = Access::RW, .mask = 0x1FFFFFE0},  // SB_MDSTAR
    {.offset = 0x0410, .access = Access::RW, .mask = 0x1},         // SB_MDTSEL
    {.offset = 0x0414, .access = Access::R},                       // SB_MDEN
    {.offset = 0x0418, .access = Access::R},                       // SB_MDST
    {.offset = 0x0480, .access = Access::RW, .mask = 0xFFFF130F},  // SB_MSYS
    {.offset = 0x0484, .access = Access::R},                       // SB_MST
    {.offset = 0x0488, .access = Access::R},                       // SB_MSHTCL
    {.offset = 0x048C, .access = Access::W},                       // SB_MDAPRO
    {.offset = 0x04E8, .access = Access::RW, .mask = 0x1},         // SB_MMSEL
    {.offset = 0x04F4, .access = Access::R},                       // SB_MTXDAD
    {.offset = 0x04F8, .access = Access::R},                       // SB_MRXDAD
    {.offset = 0x04FC, .access = Access::R},                       // SB_MRXDBD
};

struct ResetValue {
    uint32_t offset;
    uint32_t value;
};

// Non-zero power-on values; everything else resets to 0 (fixed bits are not
// applied at reset).
constexpr ResetValue reset_values[] = {
    {0x0080, 8},           // SB_TFREM
    {0x009C, 0x0B},        // SB_SBREV
    {0x0480, 0x3A980000},  // SB_MSYS
    {0x048C, 0x7F00},      // SB_MDAPRO
    {0x04E8, 1},           // SB_MMSEL
    {0x0CB0, 1},           // SB_G1SYSM
    {0x0CB8, 0x7F00},      // SB_GDAPRO
    {0x1080, 0x12},        // SB_G2ID
    {0x1480, 0x7F00},      // SB_PDAPRO
};

// Sets only the flags and kind that differ from a default-constructed Register, so the R case
// leaves `writable` alone and the plain cases leave `kind` alone. Callbacks are left empty here;
// whoever needs one adds it to the finished record.
Holly::Register make_register(const Row& row) {
    Holly::Register r;
    r.write_mask = row.mask;
    r.fixed_bits = row.fixed;
    switch (row.access) {
    case Access::RW: r.readable = r.writable = true; break;
    case Access::R: r.readable = true; break;
    case Access::W: r.writable = true; break;
    case Access::W_IGNORE:
        r.writable = true;
        r.kind = Holly::Kind::DROP;
        break;
    case Access::R_ZERO:
        r.readable = true;
        r.kind = Holly::Kind::ZERO;
        break;
    case Access::SUSPEND:
        r.readable = r.writable = true;
        r.kind = Holly::Kind::SUSPEND;
        break;
    }
    return r;
}

// This bit is lost when an address is reduced to a 16-bit offset, so both views of the window
// reach the same record. The status functions therefore take the full address too, and use the bit
// to choose between istnrm and istnrm2.
constexpr uint32_t ADDRESS_BIT25 = 1u << 25;

}  // namespace

// Builds the register records and must run before reset, which looks its registers up by offset.
// Most records are assigned outright, so a callback installed on one of them earlier is lost;
// hooks on those registers have to be added after this call. The Maple rows are the exception.
void Holly::init() {
    for (const Row& row : rows) registers[row.offset] = make_register(row);
    for (uint32_t base : g2_channel_bases) {
        for (const Row& row : g2_channel_rows) {
            registers[base + row.offset] = make_register(row);
        }
    }
    // Seven unnamed words that take writes and drop them.
    for (uint32_t offset = 0x10A0; offset <= 0x10B8; offset += 4)
        registers[offset] = make_register({.offset = offset, .access = Access::W_IGNORE});
    // G2 DMA read-back words: every word of 0x10C0-0x10F4 not ending in 0xC.
    for (uint32_t offset = 0x10C0; offset <= 0x10F4; offset += 4) {
        // Leaves out 0x10CC, 0x10DC and 0x10EC, so 11 of the 14 words get a record.
        if ((offset & 0xF) == 0xC) continue;
        registers[offset] = make_register({.offset = offset, .access = Access::R});
    }
    // try_emplace keeps a record that already exists, callbacks included. Plain assignment here
    // would wipe out what the Maple bus had registered.
    for (const Row& row : maple_rows) registers.try_emplace(row.offset, make_register(row));

    // Status and mask words: callbacks over the controller's own fields.
    for (uint32_t offset = SB_ISTNRM; offset <= SB_IML2NRM + 0x28; offset += 4) {
        // The range covers the status words, then three mask rows 16 bytes apart with three words
        // each. The fourth word of a mask row, and the gap between the last status word and the
        // first mask, get no record from this loop.
        const bool is_status = offset <= SB_ISTERR;
        const bool is_mask = offset >= SB_IML2NRM && (offset & 0xF) != 0xC;
        if (!is_status && !is_mask) continue;
        Register r;
        r.readable = r.writable = true;
        r.kind = Kind::STATUS;
        registers[offset] = std::move(r);
    }
}

// Clears values only: flags, masks, kinds and callbacks survive, so init need not run again.
void Holly::reset() {
    for (auto& [offset, r] : registers) r.value = 0;
    // The subscript would create an empty record for an offset not yet present. Before init that
    // would also make try_emplace keep the empty record in place of the Maple row, for example at
    // 0x0480.
    for (const ResetValue& rv : reset_values) registers[rv.offset].value = rv.value;
    istnrm = istnrm2 = istext = isterr = 0;
    std::memset(iml, 0, sizeof iml);
    // With every status word at zero this lowers all three interrupt lines, provided a processor
    // is attached.
    update_interrupts();
}

// Builds a direct index from word number to record, so offset 0x0C04 goes to slot 0x301. The slots
// point into `registers` and own nothing, so they are good only while those records stay where
// they are.
void Holly::rebuild_table() {
    table_.fill(nullptr);
    for (auto& [offset, r] : registers)
        if (offset < kWindowWords * 4 && (offset & 3) == 0) table_[offset >> 2] = &r;
    // Remembers how many records the table was built from. Adding a register changes the count,
    // whereas replacing one in place changes neither the count nor the slot's pointer.
    table_records_ = registers.size();
}

// Unaligned addresses, unknown offsets and write-only registers all read as 0. A read callback
// takes precedence over the kind and receives the full address, not the offset.
uint32_t Holly::read_register(uint32_t address) {
    if ((address & 3) != 0) return 0;
    // Adding 0x9800 moves the window's start at 0x5F6800 to a multiple of 0x10000, so the low 16
    // bits become the offset: 0x5F7404 gives 0x0C04. Higher address bits drop out.
    const uint32_t offset = (address + 0x9800) & 0xFFFC;
    const Register* r = find(offset);
    if (r == nullptr || !r->readable) return 0;
    if (r->on_read) return r->on_read(address);
    switch (r->kind) {
    case Kind::STATUS: return read_status(address, offset);
    case Kind::ZERO: return 0;
    default: return r->value;
    }
}

void Holly::write_register(uint32_t address, uint32_t value) {
    if ((address & 3) != 0) return;
    const uint32_t offset = (address + 0x9800) & 0xFFFC;
    Register* r = find(offset);
    if (r == nullptr || !r->writable) return;
    // A write callback replaces the whole default path: the mask and fixed bits are not applied,
    // and nothing is stored unless the callback does it.
    if (r->on_write) {
        r->on_write(address, value);
        return;
    }
    switch (r->kind) {
    case Kind::STATUS: write_status(address, offset, value); return;
    // Bits 1 to 31 keep their old value, so a write of 0xFFFFFFFE clears bit 0 and changes nothing
    // else.
    case Kind::SUSPEND: r->value = (r->value & ~1u) | (value & 1u); return;
    case Kind::DROP: return;
    default: r->value = (value & r->write_mask) | r->fixed_bits; return;
    }
}

uint32_t Holly::read_status(uint32_t address, uint32_t offset) {
    switch (offset) {
    case SB_ISTNRM: {
        // Bits 30 and 31 summarise the other two banks whatever the masks say.
        uint32_t v = ((address & ADDRESS_BIT25) ? istnrm2 : istnrm) & 0x3FFFFFFFu;
        // Computed on each read and never stored, so writing 1 to bit 30 or 31 does not clear it;
        // it goes away when the bank it stands for is empty.
        if (istext != 0) v |= 1u << 30;
        if (isterr != 0) v |= 1u << 31;
        return v;
    }
    case SB_ISTEXT: return istext;
    case SB_ISTERR: return isterr;
    default: {
        // Masks are indexed by level, then bank. A distance of 0x24 from SB_IML2NRM gives
        // iml[2][1], the external mask of the third level. Unlike writes, reads ignore address bit
        // 25.
        const uint32_t i = offset - SB_IML2NRM;
        return iml[i >> 4][(i >> 2) & 3];
    }
    }
}

// Status words are acknowledged by writing ones: each set bit clears its counterpart and zeros
// leave theirs pending. The two normal banks are cleared separately, so an interrupt raised in
// both holds its line until both copies are acknowledged.
void Holly::write_status(uint32_t address, uint32_t offset, uint32_t value) {
    switch (offset) {
    case SB_ISTNRM:
        ((address & ADDRESS_BIT25) ? istnrm2 : istnrm) &= ~value;
        update_interrupts();
        return;
    case SB_ISTEXT:
        // Levels owned by their sources.
        return;
    case SB_ISTERR:
        isterr &= ~value;
        update_interrupts();
        return;
    default: {
        // Masks can be changed through one view only; a write with bit 25 set is dropped without
        // touching the lines.
        if ((address & ADDRESS_BIT25) != 0) return;
        const uint32_t i = offset - SB_IML2NRM;
        iml[i >> 4][(i >> 2) & 3] = value;
        update_interrupts();
        return;
    }
    }
}

// The bank is in the bits from 8 up and the bit number in the low five: 0x0203 sets bit 3 of
// isterr, 0x0105 bit 5 of istext, and 0x15 bit 21 of istnrm. `both` matters only for the normal
// bank, and a source of 0x300 or more sets nothing.
void Holly::raise_interrupt(uint32_t source, bool both) {
    const uint32_t bit = 1u << (source & 31);
    const uint32_t bank = source >> 8;
    if (bank == 2) {
        isterr |= bit;
    } else if (bank == 1) {
        istext |= bit;
    } else if (source < 256) {
        istnrm |= bit;
        if (both) istnrm2 |= bit;
    }
    update_interrupts();
}

// Recomputes all three lines from the current status and masks, lowering as well as raising them,
// so it has to follow every change to either. With istnrm = 8 and only iml[1][0] = 8, IRL4 is
// asserted and the other two are released.
void Holly::update_interrupts() {
    // Without a processor the status bits are still kept, and the lines catch up at the next call
    // after one is attached.
    if (cpu == nullptr) return;
    static constexpr sh4::IntSource lines[3] = {sh4::IntSource::IRL2, sh4::IntSource::IRL4,
                                                sh4::IntSource::IRL6};
    for (int level = 0; level < 3; ++level) {
        const uint32_t* m = iml[level];
        // istnrm2 has no masks of its own and shares m[0] with istnrm.
        const bool asserted = (istnrm & m[0]) != 0 || (istext & m[1]) != 0 ||
                              (isterr & m[2]) != 0 || (istnrm2 & m[0]) != 0;
        cpu->set_pending(lines[level], asserted);
    }
}

// The mask aligns the offset to a word and wraps it at 32 KB, so 0x8005 reads the word at 0x0004.
// The copy goes through memcpy because pvr_regs is addressed in bytes.
uint32_t Holly::pvr_word(uint32_t offset) const {
    uint32_t v;
    std::memcpy(&v, pvr_regs + (offset & 0x7FFC), 4);
    return v;
}

// Wraps the offset exactly as pvr_word does, and only stores: no callback runs and no interrupt
// line is updated.
void Holly::set_pvr_word(uint32_t offset, uint32_t value) {
    std::memcpy(pvr_regs + (offset & 0x7FFC), &value, 4);
}

}  // namespace naomi2
