#pragma once
// Internal to cpu/rec/: operands of the processor record and the per-group
// native emitters behind Emitter::emit_instruction and Emitter::emit_fp.
#include <cstddef>
#include <cstdint>

#include "cpu/rec/emitter.h"

namespace sh4rec::native {

// The emitter of the build in progress, for the cached registers.
inline thread_local const Emitter* current_emitter = nullptr;
inline cg::Operand gpr(uint32_t n) {
    if (current_emitter != nullptr) return current_emitter->guest(n);
    return cg::mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * (n & 15)));
}
inline cg::Operand fr(uint32_t n) {
    return cg::mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, fr) + 4 * (n & 15)));
}
inline cg::Operand xf(uint32_t n) {
    return cg::mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, xf) + 4 * (n & 15)));
}
// With FPSCR.SZ set a register field names a pair: bank r & 1, index r & 14.
inline cg::Operand pair_word(uint32_t r, uint32_t word) {
    return (r & 1) != 0 ? xf((r & 14) + word) : fr((r & 14) + word);
}

inline uint32_t field_n(uint16_t op) { return (op >> 8) & 15; }
inline uint32_t field_m(uint16_t op) { return (op >> 4) & 15; }
inline int32_t sext8(uint16_t op) { return static_cast<int8_t>(op & 0xFF); }

// Register-only integer instructions; false when `op` is not one of them.
bool emit_alu(Emitter& e, uint16_t op);
// Loads and stores with every addressing form; false when `op` is not one
// of them.
bool emit_load_store(Emitter& e, uint32_t pc, uint16_t op);
// Read of a 16- or 32-bit word at an address known at build time (the
// PC-relative loads); value in R0, sign-extended for 16 bits.
void emit_read_constant(Emitter& e, uint32_t address, int size);
// Pre-decrement store of the value in R2: ADDRESS = Rn - size, write,
// Rn = ADDRESS.
void emit_store_decrement(Emitter& e, uint32_t n, int size);

}  // namespace sh4rec::native
