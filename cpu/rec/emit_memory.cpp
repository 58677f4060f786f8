// Compiled data accesses: system RAM and area-10 RAM directly (with the
// write notices and snapshot stamps the board's paths give), the
// store-queue bytes in the processor record, and the bus helpers for
// everything else with budget and issue group spilled around the call.
#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

namespace {

constexpr uint32_t kRamBytes = 0x2000000;
constexpr uint32_t kRamMask = 0x1FFFFFF;
// address >> 26 of 0xE0000000-0xE3FFFFFF.
constexpr int64_t kStoreQueueRegion = 0x38;

inline Mov load_kind(int size, bool sign_extend) {
    if (size == 1) return sign_extend ? Mov::S8 : Mov::U8;
    if (size == 2) return sign_extend ? Mov::S16 : Mov::U16;
    return Mov::U32;
}
inline Mov store_kind(int size) { return size == 1 ? Mov::U8 : size == 2 ? Mov::U16 : Mov::U32; }

// Store-queue bytes as the access size sees them (the board drops the low
// bits the same way).
inline int64_t sq_mask(int size) { return size == 1 ? 0x3F : size == 2 ? 0x3E : 0x3C; }

inline const void* read_helper(int size) {
    return size == 1 ? reinterpret_cast<const void*>(&bus_read8)
           : size == 2 ? reinterpret_cast<const void*>(&bus_read16)
                       : reinterpret_cast<const void*>(&bus_read32);
}
inline const void* write_helper(int size) {
    return size == 1 ? reinterpret_cast<const void*>(&bus_write8)
           : size == 2 ? reinterpret_cast<const void*>(&bus_write16)
                       : reinterpret_cast<const void*>(&bus_write32);
}

inline int32_t sq_offset() { return static_cast<int32_t>(offsetof(sh4::Cpu, sq)); }

// Jumps to `other` unless the address in R1 is a system-RAM address: bits
// 28-26 equal 3 (area 3 in any mirror) and below 0xE0000000, which with
// those bits means below 0xEC000000.
void emit_ram_test(Compiler& c, Label other) {
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(0x1C000000));
    c.jump_if(Cond::NE, Width::W32, reg(Reg::R0), imm(0x0C000000), other);
    c.jump_if(Cond::GE_U, Width::W32, reg(Reg::R1), imm(static_cast<int32_t>(0xE0000000)), other);
}

// R0 = the RAM offset of the address in R1; jumps to `slow` (a few bytes
// on: near jumps) unless the address is in system RAM and aligned to `size`.
void emit_aligned_ram_offset(Compiler& c, int size, Label slow, bool near = true) {
    // emit_ram_test with the low address bits in the same mask.
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(0x1C000000 | (size - 1)));
    c.cmp(Width::W32, reg(Reg::R0), imm(0x0C000000));
    if (near) c.jump_if_near(Cond::NE, slow);
    else c.jump_if(Cond::NE, slow);
    c.cmp(Width::W32, reg(Reg::R1), imm(static_cast<int32_t>(0xE0000000)));
    if (near) c.jump_if_near(Cond::GE_U, slow);
    else c.jump_if(Cond::GE_U, slow);
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(kRamMask));
}

// Jumps to `other` unless the address in R1 is in 0xE0000000-0xE3FFFFFF.
void emit_store_queue_test(Compiler& c, Label other) {
    c.op(Op::LSHR, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(26));
    c.jump_if(Cond::NE, Width::W32, reg(Reg::R0), imm(kStoreQueueRegion), other);
}

}  // namespace

// Every case of a read: address in R1, value in R0; R0-R3 clobbered.
void Emitter::emit_read_any(int size, bool sign_extend) {
    const Mov kind = load_kind(size, sign_extend);
    Label not_ram = c.new_label();
    Label bus = c.new_label();
    Label done = c.new_label();
    emit_ram_test(c, not_ram);
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(kRamMask));
    // A misaligned word at the very end of RAM wraps on the board; the bus
    // helper gives exactly that.
    if (size > 1) c.jump_if(Cond::GT_U, Width::W32, reg(Reg::R0), imm(kRamBytes - size), bus);
    c.mov(kind, reg(Reg::R0), mem(RAM, Reg::R0, 0));
    c.jump(done);

    c.bind(not_ram);
    emit_store_queue_test(c, bus);
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(sq_mask(size)));
    c.mov(kind, reg(Reg::R0), mem(CPU, Reg::R0, 0, sq_offset()));
    c.jump(done);

    c.bind(bus);
    save_timing();
    c.call(read_helper(size), {reg(CPU), reg(Reg::R1)});
    load_timing();
    if (sign_extend && size < 4) c.mov(kind, reg(Reg::R0), reg(Reg::R0));
    c.bind(done);
}

// Every case of a write: address in R1, value in R2; R0-R3 clobbered.
void Emitter::emit_write_any(int size) {
    const Mov kind = store_kind(size);
    const bool area10_path = cpu.area10 != nullptr && cpu.area10_stamps != nullptr && cpu.area10_stamp != nullptr;
    Label not_ram = c.new_label();
    Label other = c.new_label();
    Label bus = c.new_label();
    Label done = c.new_label();
    emit_ram_test(c, other);
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(kRamMask));
    if (size > 1) c.jump_if(Cond::GT_U, Width::W32, reg(Reg::R0), imm(kRamBytes - size), bus);
    c.mov(kind, mem(RAM, Reg::R0, 0), reg(Reg::R2));
    // Write notice when the page of the first or of the last byte is
    // flagged: a misaligned store that crosses into a page of compiled
    // code must take the build off like any other.
    c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(page_flags))));
    c.op(Op::LSHR, Width::W32, reg(Reg::R2), reg(Reg::R0), imm(12));
    c.mov(Mov::U8, reg(Reg::R2), mem(Reg::R3, Reg::R2, 0));
    if (size > 1) {
        c.op(Op::ADD, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(size - 1));
        c.op(Op::LSHR, Width::W32, reg(Reg::R1), reg(Reg::R1), imm(12));
        c.mov(Mov::U8, reg(Reg::R1), mem(Reg::R3, Reg::R1, 0));
        c.op(Op::OR, Width::W32, reg(Reg::R2), reg(Reg::R2), reg(Reg::R1));
    }
    c.jump_if(Cond::EQ, Width::W32, reg(Reg::R2), imm(0), done);
    save_timing();
    c.call(reinterpret_cast<const void*>(&notify_write),
           {imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&rec))), reg(Reg::R0), imm(size)});
    load_timing();
    c.jump(done);

    c.bind(other);
    if (area10_path) {
        // 0x0A000000-0x0BFFFFFF in every mirror below the P4 area.
        c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(0x1E000000));
        c.jump_if(Cond::NE, Width::W32, reg(Reg::R0), imm(0x0A000000), not_ram);
        c.jump_if(Cond::GE_U, Width::W32, reg(Reg::R1), imm(static_cast<int32_t>(0xE0000000)), not_ram);
        c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(kRamMask));
        if (size > 1) c.jump_if(Cond::GT_U, Width::W32, reg(Reg::R0), imm(kRamBytes - size), bus);
        c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(cpu.area10))));
        c.mov(kind, mem(Reg::R3, Reg::R0, 0), reg(Reg::R2));
        c.op(Op::LSHR, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(12));
        c.mov(Mov::P, reg(Reg::R3), SH4REC_FIELD(area10_stamp));
        c.mov(Mov::U32, reg(Reg::R2), mem(Reg::R3, 0));
        c.mov(Mov::P, reg(Reg::R3), SH4REC_FIELD(area10_stamps));
        c.mov(Mov::U32, mem(Reg::R3, Reg::R0, 2), reg(Reg::R2));
        c.jump(done);
    }

    c.bind(not_ram);
    emit_store_queue_test(c, bus);
    c.op(Op::AND, Width::W32, reg(Reg::R0), reg(Reg::R1), imm(sq_mask(size)));
    c.mov(kind, mem(CPU, Reg::R0, 0, sq_offset()), reg(Reg::R2));
    c.jump(done);

    c.bind(bus);
    save_timing();
    c.call(write_helper(size), {reg(CPU), reg(Reg::R1), reg(Reg::R2)});
    load_timing();
    c.bind(done);
}

// The common case inline: an aligned access to system RAM (and a write to
// a page without code or watch); everything else calls a subroutine of the
// build that holds the whole access.
void Emitter::emit_read(int size, bool sign_extend) {
    if (bail_to.valid()) {
        emit_aligned_ram_offset(c, size, bail_to, false);
        c.mov(load_kind(size, sign_extend), reg(Reg::R0), mem(RAM, Reg::R0, 0));
        return;
    }
    Label slow = c.new_label();
    Label done = c.new_label();
    emit_aligned_ram_offset(c, size, slow);
    c.mov(load_kind(size, sign_extend), reg(Reg::R0), mem(RAM, Reg::R0, 0));
    c.jump_near(done);
    c.bind(slow);
    c.local_call(stub(MemoryStub::READ, size, sign_extend));
    c.bind(done);
}

void Emitter::emit_write(int size) {
    if (bail_to.valid()) {
        // The flag is tested first: a store that needs its notice leaves
        // before it has written.
        emit_aligned_ram_offset(c, size, bail_to, false);
        c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(page_flags))));
        c.op(Op::LSHR, Width::W32, reg(Reg::R1), reg(Reg::R0), imm(12));
        c.test(Width::W8, mem(Reg::R3, Reg::R1, 0), imm(0xFF));
        c.jump_if(Cond::NE, bail_to);
        c.mov(store_kind(size), mem(RAM, Reg::R0, 0), reg(Reg::R2));
        return;
    }
    Label slow = c.new_label();
    Label done = c.new_label();
    emit_aligned_ram_offset(c, size, slow);
    c.mov(store_kind(size), mem(RAM, Reg::R0, 0), reg(Reg::R2));
    // Aligned: the last byte is in the first byte's page.
    c.mov(Mov::P, reg(Reg::R3), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(page_flags))));
    c.op(Op::LSHR, Width::W32, reg(Reg::R2), reg(Reg::R0), imm(12));
    c.test(Width::W8, mem(Reg::R3, Reg::R2, 0), imm(0xFF));
    c.jump_if_near(Cond::EQ, done);
    c.local_call(stub(MemoryStub::NOTICE, size, false));
    c.jump_near(done);
    c.bind(slow);
    c.local_call(stub(MemoryStub::WRITE, size, false));
    c.bind(done);
}

Label Emitter::stub(MemoryStub kind, int size, bool sign_extend) {
    const int index = (size == 1 ? 0 : size == 2 ? 1 : 2) * 2 + (sign_extend ? 1 : 0);
    Label& l = stubs[static_cast<int>(kind)][index];
    if (!l.valid()) l = c.new_label();
    return l;
}

void Emitter::emit_stubs() {
    for (int kind = 0; kind < 3; ++kind) {
        for (int index = 0; index < 6; ++index) {
            // Writes are not sign-extended.
            if (kind != static_cast<int>(MemoryStub::READ) && (index & 1) != 0) continue;
            const int size = 1 << (index / 2);
            const Label l = stub(static_cast<MemoryStub>(kind), size, (index & 1) != 0);
            c.bind(l);
            c.local_enter();
            switch (static_cast<MemoryStub>(kind)) {
            case MemoryStub::READ: emit_read_any(size, (index & 1) != 0); break;
            case MemoryStub::WRITE: emit_write_any(size); break;
            case MemoryStub::NOTICE:
                // The offset is in R0.
                save_timing();
                c.call(reinterpret_cast<const void*>(&notify_write),
                       {imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(&rec))), reg(Reg::R0), imm(size)});
                load_timing();
                break;
            }
            c.local_ret();
        }
    }
}

namespace native {

void emit_read_constant(Emitter& e, uint32_t address, int size) {
    const uint32_t off = address & kRamMask;
    if (e.ram != nullptr && sh4::is_ram_address(address) && off <= kRamBytes - size) {
        e.c.mov(size == 2 ? Mov::S16 : Mov::U32, reg(Reg::R0), mem(RAM, static_cast<int32_t>(off)));
        return;
    }
    e.c.mov(Mov::U32, reg(Reg::R1), imm(address));
    e.emit_read(size, true);
}

void emit_store_decrement(Emitter& e, uint32_t n, int size) {
    e.c.op(Op::SUB, Width::W32, ADDRESS, gpr(n), imm(size));
    e.c.mov(Mov::U32, reg(Reg::R1), ADDRESS);
    e.emit_write(size);
    e.c.mov(Mov::U32, gpr(n), ADDRESS);
}

}  // namespace native

}  // namespace sh4rec
