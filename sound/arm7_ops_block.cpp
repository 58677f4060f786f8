// Block data transfer: LDM and STM in every addressing mode, with the S bit
// (user bank, or exception return when a load's list holds R15). One handler
// per addressing mode, S bit and direction.
#include <array>
#include <bit>
#include <utility>

#include "sound/arm7_step.h"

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

// The direct memory span of a block of n words at an aligned address, or
// null when some word of it goes through the bus (or the masked addresses
// would not run on contiguously).
inline uint8_t* direct_span(const Bus& b, uint32_t address, uint32_t n) {
    const uint32_t a = address & b.data_mask;
    const uint32_t last = address + 4 * (n - 1);
    if (!b.data_base || (b.data_mask & (b.data_mask + 1)) != 0 || (address & ~b.data_mask) != (last & ~b.data_mask) ||
        a + 4 * n > b.data_limit)
        return nullptr;
    return b.data_base + a;
}

}  // namespace

// LDM/STM Rn{!}, {list}{^}; V = P U S W L (bits 24-20).
template <uint32_t V>
void block_transfer(Cpu& c, uint32_t insn) {
    constexpr bool P = (V >> 4) & 1u;
    constexpr bool U = (V >> 3) & 1u;
    constexpr bool S = (V >> 2) & 1u;
    constexpr bool W = (V >> 1) & 1u;
    constexpr bool L = V & 1u;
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

    // Most blocks are plain memory in the current bank: one range check for
    // the whole list instead of one per word.
    uint8_t* const span = user_bank ? nullptr : direct_span(*c.bus, address, n);
    if (L) {
        if (span) {
            uint8_t* p = span;
            for (uint32_t bits = list; bits; bits &= bits - 1, p += 4)
                c.r[std::countr_zero(bits)] = naomi2::load_le32(p);
        } else {
            for (uint32_t bits = list; bits; bits &= bits - 1) {
                const uint32_t i = static_cast<uint32_t>(std::countr_zero(bits));
                *list_register(c, i, user_bank) = load32(c, address);
                address += 4;
            }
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
    if (span) {
        const Bus& b = *c.bus;
        uint8_t* p = span;
        bool first_store = true;
        for (uint32_t bits = list; bits; bits &= bits - 1, p += 4) {
            const uint32_t i = static_cast<uint32_t>(std::countr_zero(bits));
            naomi2::store_le32(p, (i == 15) ? c.r[15] + 4 : c.r[i]);
            if (first_store && W) c.r[rn] = updated;
            first_store = false;
        }
        // The span covers at most two pages: stamp both ends.
        const uint32_t a = address & b.data_mask;
        stamp_page(b, a);
        stamp_page(b, a + 4 * (n - 1));
        return;
    }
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

#define ARM7_BLOCK(v) template void block_transfer<v>(Cpu&, uint32_t);
ARM7_EACH32(ARM7_BLOCK, 0)

namespace {

template <size_t... I>
constexpr std::array<Handler, sizeof...(I)> block_variants(std::index_sequence<I...>) {
    return {&block_transfer<uint32_t(I)>...};
}
constexpr auto block_transfers = block_variants(std::make_index_sequence<32>{});

}  // namespace

// The dispatch table's one block entry: the variant by bits 24-20.
void op_block(Cpu& c, uint32_t insn) { block_transfers[(insn >> 20) & 31u](c, insn); }

#define ARM7_STEP_BLOCK(v) ARM7_STEP_OF(&block_transfer<v>)
ARM7_EACH32(ARM7_STEP_BLOCK, 0)

}  // namespace arm7
