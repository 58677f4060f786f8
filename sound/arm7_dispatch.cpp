// The constant dispatch table: 4096 handlers indexed by instruction bits
// 27-20, then bits 7-4. Built at compile time from a table of bit patterns
// over those 12 bits; the build fails if two patterns overlap. Indices no
// pattern matches take the undefined-instruction entry.
#include <array>
#include <string_view>
#include <utility>

#include "sound/arm7_ops.h"

namespace arm7 {

namespace {

enum class Family {
    dp_reg,        // data processing, register operand (variant: bits 24-20, shift, by register)
    dp_imm,        // data processing, immediate (variant: bits 24-20)
    multiply,
    mrs_cpsr,
    mrs_spsr,
    msr_cpsr_reg,
    msr_spsr_reg,
    msr_cpsr_imm,
    msr_spsr_imm,
    swp,
    swpb,
    load_signed,
    transfer_imm,  // variant: P U B W L
    transfer_reg,  // variant: P U B W L, shift type
    block,
    branch,
    branch_link,
    swi,
};

struct Pattern {
    std::string_view bits;  // bits 27-20 then 7-4, most significant first; x = either
    Family family;
};

// The data-processing rows leave out 0x10, 0x12, 0x14 and 0x16 (the test
// opcodes without S), which hold the status transfers and the swaps.
constexpr Pattern patterns[] = {
    {.bits = "0000xxxxxxx0", .family = Family::dp_reg},  // shift by an immediate
    {.bits = "0000xxxx0xx1", .family = Family::dp_reg},  // shift by a register
    {.bits = "0001xxx1xxx0", .family = Family::dp_reg},
    {.bits = "0001xxx10xx1", .family = Family::dp_reg},
    {.bits = "00011xx0xxx0", .family = Family::dp_reg},
    {.bits = "00011xx00xx1", .family = Family::dp_reg},
    {.bits = "000000xx1001", .family = Family::multiply},  // MUL, MLA
    {.bits = "00001xxx1001", .family = Family::multiply},  // long multiplies
    {.bits = "000100000000", .family = Family::mrs_cpsr},
    {.bits = "000101000000", .family = Family::mrs_spsr},
    {.bits = "000100100000", .family = Family::msr_cpsr_reg},
    {.bits = "000101100000", .family = Family::msr_spsr_reg},
    {.bits = "000100001001", .family = Family::swp},
    {.bits = "000101001001", .family = Family::swpb},
    {.bits = "000xxxx111x1", .family = Family::load_signed},  // LDRSB, LDRSH
    {.bits = "0010xxxxxxxx", .family = Family::dp_imm},
    {.bits = "0011xxx1xxxx", .family = Family::dp_imm},
    {.bits = "00111xx0xxxx", .family = Family::dp_imm},
    {.bits = "00110010xxxx", .family = Family::msr_cpsr_imm},
    {.bits = "00110110xxxx", .family = Family::msr_spsr_imm},
    {.bits = "010xxxxxxxxx", .family = Family::transfer_imm},
    {.bits = "011xxxxxxxx0", .family = Family::transfer_reg},
    {.bits = "100xxxxxxxxx", .family = Family::block},
    {.bits = "1010xxxxxxxx", .family = Family::branch},
    {.bits = "1011xxxxxxxx", .family = Family::branch_link},
    {.bits = "1111xxxxxxxx", .family = Family::swi},
};

// Each pattern's fixed bits and their values, then the family of every
// index: the don't-care bits of each pattern are enumerated, so building
// costs one step per entry and an index claimed twice is seen.
struct FamilyMap {
    std::array<int, 4096> family{};  // -1: undefined instruction
    bool well_formed = true;
};

constexpr FamilyMap build_family_map() {
    FamilyMap m;
    for (auto& f : m.family) f = -1;
    for (const auto& p : patterns) {
        if (p.bits.size() != 12) {
            m.well_formed = false;
            continue;
        }
        uint32_t mask = 0, value = 0;
        for (char ch : p.bits) {
            mask <<= 1;
            value <<= 1;
            if (ch == '0' || ch == '1') mask |= 1;
            if (ch == '1') value |= 1;
            if (ch != '0' && ch != '1' && ch != 'x') m.well_formed = false;
        }
        const uint32_t free = ~mask & 0xFFFu;
        for (uint32_t sub = free;; sub = (sub - 1) & free) {
            int& slot = m.family[value | sub];
            if (slot != -1) m.well_formed = false;  // two patterns overlap
            slot = static_cast<int>(p.family);
            if (sub == 0) break;
        }
    }
    return m;
}

constexpr FamilyMap family_map = build_family_map();
static_assert(family_map.well_formed, "dispatch patterns malformed or overlapping");

// The tables hold either the handlers themselves or the threaded run's
// steps around them; the policy says which, the layout is shared.
struct Handlers {
    using Entry = Handler;
    template <Handler H> static constexpr Entry of = H;
    template <Handler H> static constexpr Entry of_dp = H;
    template <Handler H, Effects E> static constexpr Entry of_effects = H;
};
struct Steps {
    using Entry = Step;
    template <Handler H> static constexpr Entry of = &step<H>;
    template <Handler H> static constexpr Entry of_dp = &step_dp<H>;
    template <Handler H, Effects E> static constexpr Entry of_effects = &step<H, E>;
};

// The specialised families, one handler per variant number.
struct DpReg { template <uint32_t V> static constexpr Handler of = &op_dp_reg<V>; };
struct DpImm { template <uint32_t V> static constexpr Handler of = &op_dp_imm<V>; };
struct TransferImm { template <uint32_t V> static constexpr Handler of = &op_transfer_imm<V>; };
struct TransferReg { template <uint32_t V> static constexpr Handler of = &op_transfer_reg<V>; };
struct Block { template <uint32_t V> static constexpr Handler of = &block_transfer<V>; };

template <class P, class F, size_t... I>
constexpr std::array<typename P::Entry, sizeof...(I)> variants(std::index_sequence<I...>) {
    return {P::template of<F::template of<uint32_t(I)>>...};
}
template <class P, class F, size_t... I>
constexpr std::array<typename P::Entry, sizeof...(I)> dp_variants(std::index_sequence<I...>) {
    return {P::template of_dp<F::template of<uint32_t(I)>>...};
}

template <class P>
struct Families {
    static constexpr auto dp_reg = dp_variants<P, DpReg>(std::make_index_sequence<256>{});
    static constexpr auto dp_imm = dp_variants<P, DpImm>(std::make_index_sequence<32>{});
    static constexpr auto transfer_imm = variants<P, TransferImm>(std::make_index_sequence<32>{});
    static constexpr auto transfer_reg = variants<P, TransferReg>(std::make_index_sequence<128>{});
    static constexpr auto block = variants<P, Block>(std::make_index_sequence<32>{});
};

// The family's entry for one index: row = bits 27-20, low = bits 7-4. With
// `direct_blocks` a block transfer goes straight to its variant for bits
// 24-20 instead of through op_block.
template <class P>
constexpr typename P::Entry family_entry(Family f, uint32_t index, bool direct_blocks) {
    using F = Families<P>;
    const uint32_t row = index >> 4;
    const uint32_t low = index & 15u;
    switch (f) {
    case Family::dp_reg:
        // Bit 7 belongs to an immediate shift amount; bit 4 picks the register shift.
        return F::dp_reg[((row & 0x1Fu) << 3) | (((low >> 1) & 3u) << 1) | (low & 1u)];
    case Family::dp_imm: return F::dp_imm[row & 0x1Fu];
    case Family::multiply: return P::template of_effects<&op_multiply, Effects::none>;
    case Family::mrs_cpsr: return P::template of<&op_mrs_cpsr>;
    case Family::mrs_spsr: return P::template of<&op_mrs_spsr>;
    case Family::msr_cpsr_reg: return P::template of<&op_msr_cpsr_reg>;
    case Family::msr_spsr_reg: return P::template of<&op_msr_spsr_reg>;
    case Family::msr_cpsr_imm: return P::template of<&op_msr_cpsr_imm>;
    case Family::msr_spsr_imm: return P::template of<&op_msr_spsr_imm>;
    case Family::swp: return P::template of<&op_swp>;
    case Family::swpb: return P::template of<&op_swpb>;
    case Family::load_signed: return P::template of<&op_load_signed>;
    case Family::transfer_imm: return F::transfer_imm[row & 0x1Fu];
    case Family::transfer_reg: return F::transfer_reg[((row & 0x1Fu) << 2) | ((low >> 1) & 3u)];
    case Family::block: return direct_blocks ? F::block[row & 0x1Fu] : P::template of<&op_block>;
    case Family::branch: return P::template of_effects<&op_branch<false>, Effects::flow>;
    case Family::branch_link: return P::template of_effects<&op_branch<true>, Effects::flow>;
    case Family::swi: return P::template of<&op_swi>;
    }
    return P::template of<&op_undefined>;
}

template <class P>
constexpr typename P::Entry entry_for(uint32_t index, bool direct_blocks) {
    const int f = family_map.family[index];
    return f < 0 ? P::template of<&op_undefined> : family_entry<P>(static_cast<Family>(f), index, direct_blocks);
}

template <class P, size_t... I>
constexpr std::array<typename P::Entry, 4096> build(bool direct_blocks, std::index_sequence<I...>) {
    return {entry_for<P>(uint32_t(I), direct_blocks)...};
}

}  // namespace

// A constant in the program image, not filled in at start-up.
constexpr std::array<Handler, 4096> dispatch_table = build<Handlers>(false, std::make_index_sequence<4096>{});
constexpr std::array<Handler, 4096> run_table = build<Handlers>(true, std::make_index_sequence<4096>{});
constexpr std::array<Step, 4096> step_table = build<Steps>(true, std::make_index_sequence<4096>{});

}  // namespace arm7
