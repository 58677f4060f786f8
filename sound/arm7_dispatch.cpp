// The constant dispatch table: 4096 handlers indexed by instruction bits
// 27-20, then bits 7-4. Built at compile time from the handler families.
#include <array>
#include <utility>

#include "sound/arm7_ops.h"

namespace arm7 {

namespace {


template <size_t... I>
constexpr std::array<Handler, sizeof...(I)> dp_reg_family(std::index_sequence<I...>) {
    return {&op_dp_reg<uint32_t(I)>...};
}
template <size_t... I>
constexpr std::array<Handler, sizeof...(I)> dp_imm_family(std::index_sequence<I...>) {
    return {&op_dp_imm<uint32_t(I)>...};
}
template <size_t... I>
constexpr std::array<Handler, sizeof...(I)> transfer_imm_family(std::index_sequence<I...>) {
    return {&op_transfer_imm<uint32_t(I)>...};
}
template <size_t... I>
constexpr std::array<Handler, sizeof...(I)> transfer_reg_family(std::index_sequence<I...>) {
    return {&op_transfer_reg<uint32_t(I)>...};
}

constexpr auto dp_reg = dp_reg_family(std::make_index_sequence<256>{});
constexpr auto dp_imm = dp_imm_family(std::make_index_sequence<32>{});
constexpr auto transfer_imm = transfer_imm_family(std::make_index_sequence<32>{});
constexpr auto transfer_reg = transfer_reg_family(std::make_index_sequence<128>{});

constexpr bool is_test_without_s(uint32_t row) {
    return row == 0x10 || row == 0x12 || row == 0x14 || row == 0x16;
}

// The handler of one index: row = instruction bits 27-20, low = bits 7-4.
constexpr Handler handler_for(uint32_t index) {
    const uint32_t row = index >> 4;
    const uint32_t low = index & 15u;
    if (row < 0x20) {
        if (low == 0x9) {
            if (row <= 0x03 || (row >= 0x08 && row <= 0x0F)) return &op_multiply;
            if (row == 0x10) return &op_swp;
            if (row == 0x14) return &op_swpb;
            return &op_undefined;
        }
        if (low == 0xB) return &op_undefined;  // no unsigned halfword transfers
        if (low == 0xD || low == 0xF) return (row & 1u) ? &op_load_signed : &op_undefined;
        if (is_test_without_s(row)) {
            if (low != 0) return &op_undefined;  // BX among them
            switch (row) {
            case 0x10: return &op_mrs_cpsr;
            case 0x14: return &op_mrs_spsr;
            case 0x12: return &op_msr_cpsr_reg;
            default: return &op_msr_spsr_reg;
            }
        }
        // Bit 7 belongs to an immediate shift amount; bit 4 picks the register shift.
        const uint32_t variant = ((row & 0x1Fu) << 3) | (((low >> 1) & 3u) << 1) | (low & 1u);
        return dp_reg[variant];
    }
    if (row < 0x40) {
        if (row == 0x32) return &op_msr_cpsr_imm;
        if (row == 0x36) return &op_msr_spsr_imm;
        if (row == 0x30 || row == 0x34) return &op_undefined;
        return dp_imm[row & 0x1Fu];
    }
    if (row < 0x60) return transfer_imm[row & 0x1Fu];
    if (row < 0x80) {
        if (low & 1u) return &op_undefined;
        return transfer_reg[((row & 0x1Fu) << 2) | ((low >> 1) & 3u)];
    }
    if (row < 0xA0) return &op_block;
    if (row < 0xB0) return &op_branch<false>;
    if (row < 0xC0) return &op_branch<true>;
    if (row < 0xF0) return &op_undefined;  // coprocessor space
    return &op_swi;
}

template <size_t... I>
constexpr std::array<Handler, 4096> build(std::index_sequence<I...>) {
    return {handler_for(uint32_t(I))...};
}

}  // namespace

// A constant in the program image, not filled in at start-up.
constexpr std::array<Handler, 4096> dispatch_table = build(std::make_index_sequence<4096>{});

}  // namespace arm7
