// Block data transfer: LDM and STM in every addressing mode, with the S bit
// (user bank, or exception return when a load's list holds R15). One handler
// that reads its variant bits at run time.
#include <bit>

#include "sound/arm7_ops.h"

namespace arm7 {

namespace {

// The register that register i of the list names: the current bank, or with
// the user bank selected, the user-mode R8-R14 where they are banked away.
inline uint32_t* list_register(Cpu& c, uint32_t i, bool user_bank) {
    if (user_bank) {
        if (i >= 8 && i <= 12 && c.mode == MODE_FIQ) return &c.other_r8_r12[i - 8];
        if (i == 13 && c.mode != MODE_USR && c.mode != MODE_SYS) return &c.usr_r13;
        if (i == 14 && c.mode != MODE_USR && c.mode != MODE_SYS) return &c.usr_r14;
    }
    return &c.r[i];
}

}  // namespace

void op_block(Cpu& c, uint32_t insn) {
    const bool P = insn & (1u << 24);
    const bool U = insn & (1u << 23);
    const bool S = insn & (1u << 22);
    const bool W = insn & (1u << 21);
    const bool L = insn & (1u << 20);
    const uint32_t rn = (insn >> 16) & 15u;
    const uint32_t list = insn & 0xFFFFu;
    c.budget += 2;
    if (list == 0) return;

    // Bit count of the 16-bit list without a library call.
    uint32_t n = list - ((list >> 1) & 0x5555u);
    n = (n & 0x3333u) + ((n >> 2) & 0x3333u);
    n = (n + (n >> 4)) & 0x0F0Fu;
    n = (n + (n >> 8)) & 0x1Fu;
    const uint32_t base = c.r[rn];
    uint32_t address;
    if (U)
        address = P ? base + 4 : base;
    else
        address = P ? base - 4 * n : base - 4 * n + 4;
    address &= ~3u;
    const uint32_t updated = U ? base + 4 * n : base - 4 * n;
    const bool has_pc = list & 0x8000u;
    const bool user_bank = S && !(L && has_pc);

    if (L) {
        for (uint32_t bits = list; bits; bits &= bits - 1) {
            const uint32_t i = static_cast<uint32_t>(std::countr_zero(bits));
            *list_register(c, i, user_bank) = load32(c, address);
            address += 4;
        }
        c.budget += int32_t(2 * n + (has_pc ? 1 : 0));
        const bool write_back = W && !(list & (1u << rn));
        if (has_pc && S) {
            // Exception return: write back in the current bank, then restore.
            if (write_back) c.r[rn] = updated;
            c.switch_mode(c.spsr & 0x1Fu, false);
            c.pc = c.r[15] & ~3u;
            c.r[15] = c.pc + 4;
            return;
        }
        if (has_pc) {
            // Bits 1-0 stay; the fetch mask drops them.
            c.pc = c.r[15];
            c.r[15] = c.pc + 4;
        }
        if (write_back) c.r[rn] = updated;
        return;
    }

    c.budget += int32_t(2 * n);
    bool first = true;
    for (uint32_t bits = list; bits; bits &= bits - 1) {
        const uint32_t i = static_cast<uint32_t>(std::countr_zero(bits));
        // A stored R15 is one word further on than R15 reads elsewhere.
        const uint32_t value = (i == 15) ? c.r[15] + 4 : *list_register(c, i, user_bank);
        store32(c, address, value);
        address += 4;
        // Write-back lands after the first store: a base that is lowest in
        // the list is stored unchanged, any later one updated.
        if (first && W) c.r[rn] = updated;
        first = false;
    }
}

}  // namespace arm7
