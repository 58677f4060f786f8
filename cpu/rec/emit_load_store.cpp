// Native bodies of the integer loads and stores in every addressing form
// (@Rn, @-Rn, @Rm+, @(disp,Rn), @(R0,Rn), @(disp,GBR), @(disp,PC)), MOVA,
// PREF and the MACH/MACL/PR stack forms; and emit_instruction, which picks
// the emitter the opcode's decode row names.
#include <cstdio>
#include <cstdlib>

#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

namespace native {

namespace {

// Size of the 0x0/0x2/0x6 forms by their low two bits: 0 byte, 1 word, 2 long.
inline int size_of(uint16_t op) { return 1 << (op & 3); }

// Rn = value read at the address in R1.
void load_into(Emitter& e, Operand dst, int size) {
    e.emit_read(size, true);
    e.c.mov(Mov::U32, dst, reg(Reg::R0));
}

// Writes `value` at the address in R1.
void store_from(Emitter& e, Operand value, int size) {
    e.c.mov(Mov::U32, reg(Reg::R2), value);
    e.emit_write(size);
}

// R1 = base + disp.
void address(Emitter& e, Operand base, int64_t disp) {
    if (disp == 0) e.c.mov(Mov::U32, reg(Reg::R1), base);
    else e.c.op(Op::ADD, Width::W32, reg(Reg::R1), base, imm(disp));
}

// R1 = R0 + Rx.
void address_r0(Emitter& e, uint32_t x) { e.c.op(Op::ADD, Width::W32, reg(Reg::R1), gpr(0), gpr(x)); }

// PREF @Rn: only the store-queue area does anything.
void prefetch(Emitter& e, uint32_t n) {
    Compiler& c = e.c;
    Label skip = c.new_label();
    c.mov(Mov::U32, reg(Reg::R1), gpr(n));
    c.op(Op::LSHR, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(26));
    c.jump_if(Cond::NE, Width::W32, reg(Reg::R0), imm(0x38), skip);
    e.save_timing();
    c.call(reinterpret_cast<const void*>(&flush_store_queue), {reg(CPU), reg(Reg::R1)});
    e.load_timing();
    c.bind(skip);
}

bool group0(Emitter& e, uint16_t op, uint32_t n, uint32_t m) {
    if ((op & 0xF0FF) == 0x0083) {
        // The burst may land in compiled code (the board notices it), so the
        // transfer after PREF tests for changed code like a store's.
        prefetch(e, n);
        return true;
    }
    switch (op & 0xF) {
    case 0x4: case 0x5: case 0x6:  // MOV.x Rm,@(R0,Rn)
        address_r0(e, n);
        store_from(e, gpr(m), size_of(op));
        return true;
    case 0xC: case 0xD: case 0xE:  // MOV.x @(R0,Rm),Rn
        address_r0(e, m);
        load_into(e, gpr(n), size_of(op));
        return true;
    default: return false;
    }
}

bool group2(Emitter& e, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF) {
    case 0x0: case 0x1: case 0x2:  // MOV.x Rm,@Rn
        address(e, gpr(n), 0);
        store_from(e, gpr(m), size_of(op));
        return true;
    case 0x4: case 0x5: case 0x6:  // MOV.x Rm,@-Rn: Rm as it was before the decrement
        e.c.mov(Mov::U32, reg(Reg::R2), gpr(m));
        emit_store_decrement(e, n, size_of(op));
        return true;
    default: return false;
    }
}

bool group4(Emitter& e, uint16_t op, uint32_t n) {
    static const size_t kSystem[3] = {offsetof(sh4::Cpu, mach), offsetof(sh4::Cpu, macl), offsetof(sh4::Cpu, pr)};
    const uint32_t which = (op >> 4) & 15;
    if (which > 2) return false;
    const Operand reg_field = mem(CPU, static_cast<int32_t>(kSystem[which]));
    switch (op & 0xF) {
    case 0x2:  // STS.L MACH/MACL/PR,@-Rn
        e.c.mov(Mov::U32, reg(Reg::R2), reg_field);
        emit_store_decrement(e, n, 4);
        return true;
    case 0x6:  // LDS.L @Rm+,MACH/MACL/PR
        address(e, gpr(n), 0);
        load_into(e, reg_field, 4);
        e.c.op(Op::ADD, Width::W32, gpr(n), gpr(n), imm(4));
        return true;
    default: return false;
    }
}

bool group6(Emitter& e, uint16_t op, uint32_t n, uint32_t m) {
    switch (op & 0xF) {
    case 0x0: case 0x1: case 0x2:  // MOV.x @Rm,Rn
        address(e, gpr(m), 0);
        load_into(e, gpr(n), size_of(op));
        return true;
    case 0x4: case 0x5: case 0x6:  // MOV.x @Rm+,Rn: with n = m the loaded value stays
        address(e, gpr(m), 0);
        e.emit_read(size_of(op), true);
        if (n != m) e.c.op(Op::ADD, Width::W32, gpr(m), gpr(m), imm(size_of(op)));
        e.c.mov(Mov::U32, gpr(n), reg(Reg::R0));
        return true;
    default: return false;
    }
}

bool group8(Emitter& e, uint16_t op) {
    const uint32_t reg4 = field_m(op);
    const int64_t disp = op & 0xF;
    switch (op & 0xFF00) {
    case 0x8000: address(e, gpr(reg4), disp); store_from(e, gpr(0), 1); return true;
    case 0x8100: address(e, gpr(reg4), disp * 2); store_from(e, gpr(0), 2); return true;
    case 0x8400: address(e, gpr(reg4), disp); load_into(e, gpr(0), 1); return true;
    case 0x8500: address(e, gpr(reg4), disp * 2); load_into(e, gpr(0), 2); return true;
    default: return false;
    }
}

bool group_c(Emitter& e, uint32_t pc, uint16_t op) {
    const int64_t disp = op & 0xFF;
    const uint32_t kind = (op >> 8) & 15;
    const Operand gbr = SH4REC_FIELD(gbr);
    switch (kind) {
    case 0x0: case 0x1: case 0x2:  // MOV.x R0,@(disp,GBR)
        address(e, gbr, disp << kind);
        store_from(e, gpr(0), 1 << kind);
        return true;
    case 0x4: case 0x5: case 0x6:  // MOV.x @(disp,GBR),R0
        address(e, gbr, disp << (kind - 4));
        load_into(e, gpr(0), 1 << (kind - 4));
        return true;
    case 0x7:  // MOVA @(disp,PC),R0
        e.c.mov(Mov::U32, gpr(0), imm(static_cast<uint32_t>((pc & ~3u) + 4 * disp + 4)));
        return true;
    default: return false;
    }
}

}  // namespace

bool emit_load_store(Emitter& e, uint32_t pc, uint16_t op) {
    const uint32_t n = field_n(op), m = field_m(op);
    switch (op >> 12) {
    case 0x0: return group0(e, op, n, m);
    case 0x1:  // MOV.L Rm,@(disp,Rn)
        address(e, gpr(n), 4 * (op & 0xF));
        store_from(e, gpr(m), 4);
        return true;
    case 0x2: return group2(e, op, n, m);
    case 0x4: return group4(e, op, n);
    case 0x5:  // MOV.L @(disp,Rm),Rn
        address(e, gpr(m), 4 * (op & 0xF));
        load_into(e, gpr(n), 4);
        return true;
    case 0x6: return group6(e, op, n, m);
    case 0x8: return group8(e, op);
    case 0x9:  // MOV.W @(disp,PC),Rn
        emit_read_constant(e, pc + 4 + 2 * (op & 0xFF), 2);
        e.c.mov(Mov::U32, gpr(n), reg(Reg::R0));
        return true;
    case 0xC: return group_c(e, pc, op);
    case 0xD:  // MOV.L @(disp,PC),Rn
        emit_read_constant(e, ((pc + 4) & ~3u) + 4 * (op & 0xFF), 4);
        e.c.mov(Mov::U32, gpr(n), reg(Reg::R0));
        return true;
    default: return false;
    }
}

}  // namespace native

bool Emitter::emit_instruction(uint32_t off, uint16_t op) {
    const bool native_memory = (sh4::decode_rec[op] & sh4::rec_info::NATIVE_MEM) != 0;
    const bool done = native_memory ? native::emit_load_store(*this, pc_of(off), op) : native::emit_alu(*this, op);
    if (!done) {
        // The decode row promises a native form its emitter lacks.
        std::fprintf(stderr, "rec: no native form for opcode %04X\n", op);
        std::abort();
    }
    return writes_memory(op);
}

}  // namespace sh4rec
