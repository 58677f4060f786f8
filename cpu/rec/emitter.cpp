// Building blocks of compiled instructions: timing, transfer with its
// budget check, the interpreter fallback, the FPU guard, and the common
// code (exit, dispatcher, exits with a PC).
#include "cpu/rec/emitter.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

#include "cpu/rec/emit_groups.h"

namespace sh4rec {

using namespace cg;

Emitter::Emitter(Compiler& compiler, Rec& r, sh4::Cpu& p, uint32_t s, uint32_t e,
                 const std::vector<uint8_t>& comp, const sw::BuildSwitches& sws)
    : c(compiler),
      rec(r),
      cpu(p),
      ram(p.ram),
      base(static_cast<uint32_t>(r.config_->base)),
      start(s),
      end(e),
      compiled(comp),
      page_flags(r.flags),
      switches(sws),
      labels((e - s) / 2) {
    exit_label = c.new_label();
    dispatcher_label = c.new_label();
    cached.fill(-1);
    fcached.fill(-1);
    native::current_emitter = this;
}

Emitter::~Emitter() { native::current_emitter = nullptr; }

Operand Emitter::guest(uint32_t n) const {
    const int8_t k = cached[n & 15];
    if (k >= 0) return reg(CACHE_REGS[k]);
    return mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * (n & 15)));
}

namespace {

// Which general registers an opcode names, from its pattern's mnemonic: bit
// 0 the n field, bit 1 the m field, bit 2 R0 (an implicit or fixed operand).
// FRn, DRn and XDn operands are not general registers.
struct GeneralUses {
    uint8_t bits[65536] = {};
    GeneralUses() {
        for (const sh4::OpcodePattern& p : sh4::opcode_patterns) {
            uint8_t b = 0;
            const char* m = p.mnemonic;
            for (const char* q = m; (q = std::strchr(q, 'r')) != nullptr; ++q) {
                if (q != m && std::isalpha(static_cast<unsigned char>(q[-1]))) continue;
                if (q[1] == 'n') b |= 1;
                if (q[1] == 'm') b |= 2;
                if (q[1] == '0') b |= 4;
            }
            uint16_t fixed = 0, mask = 0;
            for (int i = 0; i < 16; ++i) {
                const char ch = p.pattern[i];
                if (ch != '0' && ch != '1') continue;
                mask |= static_cast<uint16_t>(0x8000u >> i);
                if (ch == '1') fixed |= static_cast<uint16_t>(0x8000u >> i);
            }
            // Every opcode of the pattern: each subset of its free bits.
            const uint16_t free = static_cast<uint16_t>(~mask);
            uint16_t v = 0;
            do {
                bits[fixed | v] = b;
                v = static_cast<uint16_t>((v - free) & free);
            } while (v != 0);
        }
    }
};

const GeneralUses& general_uses() {
    static const GeneralUses table;
    return table;
}

}  // namespace

// Counts the general registers the natively compiled instructions name,
// an instruction inside a backward branch's range counting more for each
// such loop it lies in.
void Emitter::choose_cached(const std::vector<uint32_t>& program) {
    cached.fill(-1);
    fcached.fill(-1);
    if (switches.helpers) return;
    choose_fcached(program);
    std::vector<int32_t> depth(program.size() + 1, 0);
    for (size_t i = 0; i < program.size(); ++i) {
        const uint32_t off = program[i];
        uint16_t op;
        std::memcpy(&op, ram + off, 2);
        const sh4::rec_info::Branch kind = branch_kind(op);
        uint32_t target;
        if (kind == sh4::rec_info::BR_COND || kind == sh4::rec_info::BR_COND_DELAYED)
            target = disp8_target(off, op);
        else if (kind == sh4::rec_info::BR_DISP && !is_call(op))  // a BRA back: a loop
            target = disp12_target(off, op);
        else
            continue;
        if (target > off) continue;
        const size_t first = static_cast<size_t>(std::lower_bound(program.begin(), program.end(), target) -
                                                 program.begin());
        ++depth[first];
        --depth[i + 1];
    }
    const GeneralUses& table = general_uses();
    uint64_t uses[16] = {};
    int32_t loops = 0;
    for (size_t i = 0; i < program.size(); ++i) {
        loops += depth[i];
        const uint32_t off = program[i];
        uint16_t op;
        std::memcpy(&op, ram + off, 2);
        if (!is_inline(op) && fp_class(op) == 0) continue;
        const uint64_t weight = uint64_t{1} << (3 * std::min(loops, 4));
        const uint8_t b = table.bits[op];
        if (b & 1) uses[(op >> 8) & 15] += weight;
        if (b & 2) uses[(op >> 4) & 15] += weight;
        if (b & 4) uses[0] += weight;
    }
    int order[16];
    for (int i = 0; i < 16; ++i) order[i] = i;
    std::stable_sort(order, order + 16, [&](int x, int y) { return uses[x] > uses[y]; });
    for (int k = 0; k < static_cast<int>(std::size(CACHE_REGS)); ++k)
        if (uses[order[k]] != 0) cached[order[k]] = static_cast<int8_t>(k);
}

void Emitter::call_pure(const void* fn, std::initializer_list<Operand> args) {
    for (uint32_t n = 0; n < 16; ++n)
        if (cached[n] >= 0 && is_call_clobbered(CACHE_REGS[cached[n]]))
            c.mov(Mov::U32, mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * n)), guest(n));
    save_fcached();
    c.call(fn, args);
    load_fcached();
    for (uint32_t n = 0; n < 16; ++n)
        if (cached[n] >= 0 && is_call_clobbered(CACHE_REGS[cached[n]]))
            c.mov(Mov::U32, guest(n), mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * n)));
}

Label Emitter::label_at(uint32_t off) {
    Label& l = labels[(off - start) / 2];
    if (!l.valid()) {
        l = c.new_label();
        // Asked for after its place: laid out after the last instruction.
        if (placed && off <= last_placed && enters_run(off)) late_labels.push_back(off);
    }
    return l;
}

Label Emitter::exit_with_pc(uint32_t pc, int32_t group, int64_t counts) {
    Label l = c.new_label();
    pc_exits.push_back({l, pc, group, counts});
    return l;
}

void Emitter::save_timing() {
    if (!save_label.valid()) save_label = c.new_label();
    c.local_call(save_label);
}

void Emitter::load_timing() {
    if (!load_label.valid()) load_label = c.new_label();
    c.local_call(load_label);
}

// The counts go into the processor state (mem_count saturating as the
// interpreter's does); R3 is clobbered.
void Emitter::emit_timing_subroutines() {
    if (save_label.valid()) {
        c.bind(save_label);
        c.mov(Mov::U32, SH4REC_FIELD(budget), reg(BUDGET));
        c.op(Op::AND, Width::W32, reg(Reg::R3), reg(COUNTS), imm(EXECUTED_MASK));
        c.op(Op::ADD, Width::W64, SH4REC_FIELD(executed), SH4REC_FIELD(executed), reg(Reg::R3));
        // Below 3 when read back, mem_count becomes the high count itself.
        Label store = c.new_label();
        c.mov(Mov::P, reg(Reg::R3), reg(COUNTS));
        c.op(Op::LSHR, Width::W64, reg(Reg::R3), reg(Reg::R3), imm(MEMORY_SHIFT));
        c.jump_if(Cond::LT_S, Width::W32, SH4REC_FIELD(mem_count), imm(3), store);
        c.op(Op::SUB, Width::W32, reg(Reg::R3), reg(Reg::R3), imm(3));
        c.op(Op::ADD, Width::W32, reg(Reg::R3), reg(Reg::R3), SH4REC_FIELD(mem_count));
        c.jump_if(Cond::LE_U, Width::W32, reg(Reg::R3), imm(INT32_MAX), store);
        c.mov(Mov::U32, reg(Reg::R3), imm(INT32_MAX));
        c.bind(store);
        c.mov(Mov::U32, SH4REC_FIELD(mem_count), reg(Reg::R3));
        for (uint32_t n = 0; n < 16; ++n)
            if (cached[n] >= 0) c.mov(Mov::U32, mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * n)), guest(n));
        save_fcached();
        c.local_return();
    }
    if (load_label.valid()) {
        c.bind(load_label);
        c.mov(Mov::S32, reg(BUDGET), SH4REC_FIELD(budget));
        Label capped = c.new_label();
        c.mov(Mov::U32, reg(COUNTS), SH4REC_FIELD(mem_count));
        c.jump_if(Cond::LE_U, Width::W32, reg(COUNTS), imm(3), capped);
        c.mov(Mov::U32, reg(COUNTS), imm(3));
        c.bind(capped);
        c.op(Op::SHL, Width::W64, reg(COUNTS), reg(COUNTS), imm(MEMORY_SHIFT));
        for (uint32_t n = 0; n < 16; ++n)
            if (cached[n] >= 0) c.mov(Mov::U32, guest(n), mem(CPU, static_cast<int32_t>(offsetof(sh4::Cpu, r) + 4 * n)));
        load_fcached();
        c.local_return();
    }
}

// A full-width store: a narrower one would not forward to the loads of
// the field that follow (here and in the interpreter).
void Emitter::set_group(int64_t group) { c.mov(Mov::U32, SH4REC_FIELD(last_group), imm(group)); }

void Emitter::jump_if_alone(int64_t group, Label l) {
    c.jump_if(Cond::EQ, Width::W32, SH4REC_FIELD(last_group), imm(sh4::ISSUE_CO), l);
    if (group != sh4::ISSUE_MT) c.jump_if(Cond::EQ, Width::W32, SH4REC_FIELD(last_group), imm(group), l);
}

// The run loop's accounting on the budget, the group in the processor
// state and the count register (see add_counts; the write-back saturates
// mem_count as the interpreter does).
void Emitter::emit_timing(uint16_t op) {
    const sh4::InstrInfo info = sh4::decode_info[op];
    const int64_t cycles = info & 0xFF;
    const int64_t group = (info >> 8) & 0xFF;
    if (group == sh4::ISSUE_CO) {
        set_group(sh4::ISSUE_CO);
        c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(cycles));
    } else {
        Label cost = c.new_label();
        Label done = c.new_label();
        jump_if_alone(group, cost);
        set_group(sh4::ISSUE_CO);
        c.jump(done);
        c.bind(cost);
        set_group(group);
        c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(cycles));
        c.bind(done);
    }
    add_counts(count_step(op));
}

void Emitter::add_counts(int64_t step) {
    c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(step));
    const int64_t accesses = step >> MEMORY_SHIFT;  // at most 2: a delay slot and its branch
    for (int64_t k = 0; k < accesses; ++k) {
        // The access k from the last: surcharged while the count after it is 3 or less.
        Label no_surcharge = c.new_label();
        c.cmp(Width::W64, reg(COUNTS), imm((4 + k) << MEMORY_SHIFT));
        c.jump_if_near(Cond::GE_U, no_surcharge);
        c.op(Op::SUB, Width::W64, reg(BUDGET), reg(BUDGET), imm(2));
        c.bind(no_surcharge);
    }
}

void Emitter::emit_transfer(uint32_t target, bool fall_through, bool code_check, bool budget_flags) {
    const uint32_t pc = pc_of(target);
    Label out = exit_with_pc(pc);
    if (budget_flags) c.jump_if(Cond::LE_S, out);
    else c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), out);
    if (code_check) c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), out);
    if (fall_through && is_compiled(target)) {
        falls_into = target;
        return;
    }
    if (!is_compiled(target)) {
        c.jump(out);
        return;
    }
    c.jump(label_at(target));
}

void Emitter::emit_fallback(uint32_t off, uint16_t op, bool fall_through) {
    const uint32_t pc = pc_of(off);
    save_timing();
    c.call(reinterpret_cast<const void*>(&interpret_one), {reg(CPU), imm(pc), imm(op)});
    load_timing();
    c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), exit_label);
    c.jump_if(Cond::NE, Width::W32, SH4REC_FIELD(pc), imm(static_cast<uint32_t>(pc + 2)), dispatcher_label);
    // A store the interpreter made into compiled code takes the build off;
    // leave before the stale copy of the next instruction could run.
    c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), exit_label);
    const uint32_t next = off + 2;
    if (fall_through && is_compiled(next)) {
        falls_into = next;
        return;
    }
    if (!is_compiled(next)) {
        c.jump(exit_label);
        return;
    }
    c.jump(label_at(next));
}

Label Emitter::emit_fpu_guard(uint16_t slot_op, Label to, bool size_mode) {
    const int cls = fp_class(slot_op);
    if (switches.no_fp || cls == 0) return to;
    return emit_fpu_guard_mask(cls == 2 ? sh4::FPSCR_PR : cls == 3 && size_mode ? sh4::FPSCR_SZ : 0, to);
}

Label Emitter::emit_fpu_guard_mask(int64_t mask, Label to) {
    if (!to.valid()) to = c.new_label();
    c.test(Width::W32, SH4REC_FIELD(sr), imm(sh4::SR_FD));
    c.jump_if(Cond::NE, to);
    if (mask != 0) {
        c.test(Width::W32, SH4REC_FIELD(fpscr), imm(mask));
        c.jump_if(Cond::NE, to);
    }
    return to;
}

void Emitter::emit_table_jump(int32_t group, bool pc_loaded) {
    // The tables are sized before any instruction is emitted and filled in
    // place once the code exists.
    if (!pc_loaded) c.mov(Mov::U32, reg(Reg::R0), SH4REC_FIELD(pc));
    c.op(Op::SUB, Width::W32, reg(Reg::R0), reg(Reg::R0), imm(static_cast<int32_t>(pc_of(start))));
    c.jump_if(Cond::GE_U, Width::W32, reg(Reg::R0), imm(static_cast<int64_t>(end - start)), exit_label);
    c.test(Width::W32, reg(Reg::R0), imm(1));
    c.jump_if(Cond::NE, exit_label);
    // Entry 2i + 1 when the instruction issues alone after the group, as
    // every instruction does after one of the CO group.
    int32_t alone_entry = 0;
    if (group == sh4::ISSUE_CO) {
        alone_entry = 8;
    } else {
        c.op(Op::LSHR, Width::W32, reg(Reg::R2), reg(Reg::R0), imm(1));
        c.mov(Mov::P, reg(Reg::R3),
              imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(rec.current.alone_mask.data()))));
        c.mov(Mov::U8, reg(Reg::R2), mem(Reg::R3, Reg::R2, 0));
        if (group >= 0) {
            c.add_bit(Reg::R0, Reg::R2, group);
        } else {
            c.mov(Mov::U32, reg(Reg::R1), SH4REC_FIELD(last_group));
            c.add_bit(Reg::R0, Reg::R2, Reg::R1);
        }
    }
    c.mov(Mov::P, reg(Reg::R1), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(rec.current.entry_table.data()))));
    c.mov(Mov::P, reg(Reg::R0), mem(Reg::R1, Reg::R0, 3, alone_entry));
    c.jump_if(Cond::EQ, Width::W64, reg(Reg::R0), imm(0), exit_label);
    c.ijump(reg(Reg::R0));
}

// emit_read, emit_write, emit_instruction, emit_fp and emit_helper_call
// live in the emit_*.cpp files.

// The shared code goes before the instructions: every jump and call to it
// then goes to a bound label, which costs the assembler far less than
// thousands of forward references resolved at the end.
void Emitter::emit_head() {
    if (!save_label.valid()) save_label = c.new_label();
    if (!load_label.valid()) load_label = c.new_label();
    emit_timing_subroutines();

    // A slice's end inside the run loop: its tick made here, and on at pc
    // when the run loop would only come back to it.
    c.bind(exit_label);
    save_timing();
    Label leave = c.new_label();
    c.call(reinterpret_cast<const void*>(&slice_end), {imm(reinterpret_cast<intptr_t>(&rec)), reg(CPU)});
    c.jump_if(Cond::EQ, Width::W64, reg(Reg::R0), imm(0), leave);
    load_timing();
    c.ijump(reg(Reg::R0));
    c.bind(leave);
    c.ret();

    // An entry whose pairing has no variant: the interpreter runs that one
    // instruction, then the dispatcher looks again.
    step_label = c.new_label();
    c.bind(step_label);
    save_timing();
    c.call(reinterpret_cast<const void*>(&interpret_at_pc), {reg(CPU)});
    load_timing();
    c.jump_if(Cond::LE_S, Width::W64, reg(BUDGET), imm(0), exit_label);

    // Indirect flow: look the pc up in the entry table. A build that went
    // off is left at once.
    c.bind(dispatcher_label);
    c.jump_if(Cond::NE, Width::W64, abs(&rec.current.changed_count), imm(0), exit_label);
    emit_table_jump();

    emit_stubs();
}

void Emitter::emit_common() {
    emit_pending();
    flush_exits();
    emit_fixups();
}

void Emitter::flush_exits() {
    // Each exit with a PC is two short instructions (7 bytes); the PC goes
    // through R0 to the store after every 16 of them, in reach of a near
    // jump. Exits that also set the group are gathered by group, so that
    // each 16 share one store of it.
    std::stable_sort(pc_exits.begin(), pc_exits.end(),
                     [](const PcExit& x, const PcExit& y) { return x.group < y.group; });
    constexpr size_t kGroup = 16;
    for (size_t first = 0; first < pc_exits.size();) {
        const Label store = c.new_label();
        const int32_t group = pc_exits[first].group;
        size_t i = first;
        for (; i < std::min(first + kGroup, pc_exits.size()) && pc_exits[i].group == group; ++i) {}
        // Owed count adds make the stubs too long for short jumps.
        bool owing = false;
        for (size_t k = first; k < i; ++k) owing = owing || pc_exits[k].counts != 0;
        for (size_t k = first; k < i; ++k) {
            c.bind(pc_exits[k].label);
            if (pc_exits[k].counts != 0) c.op(Op::ADD, Width::W64, reg(COUNTS), reg(COUNTS), imm(pc_exits[k].counts));
            c.mov(Mov::U32, reg(Reg::R0), imm(pc_exits[k].pc));
            if (owing) c.jump(store);
            else c.jump_near(store);
        }
        c.bind(store);
        if (group >= 0) set_group(group);
        c.mov(Mov::U32, SH4REC_FIELD(pc), reg(Reg::R0));
        c.jump(exit_label);
        first = i;
    }
    pc_exits.clear();
}

}  // namespace sh4rec
