// Program build: the whole discovered program as one native routine with a
// label per instruction, entered through the entry table.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "cpu/rec/codegen.h"
#include "cpu/rec/emitter.h"
#include "cpu/rec/rec.h"
#include "cpu/rec/switches.h"

namespace sh4rec {

using namespace cg;

namespace {

// The two bytes are copied in host order, and memcpy makes the read valid at any alignment of the
// RAM block.
inline uint16_t opcode_at(const uint8_t* ram, uint32_t off) {
    uint16_t v;
    std::memcpy(&v, ram + off, 2);
    return v;
}

// The code of one instruction of the build.
class InstructionBuilder {
public:
    InstructionBuilder(Emitter& e, const std::map<uint32_t, SpinRecord*>& spins) : e_(e), c_(e.c), spins_(spins) {}

    // Tries the native forms from the most specific to the most general; the first emitter that
    // returns true has produced the whole instruction, and the interpreter fallback takes what is
    // left.
    void emit(uint32_t off, uint16_t op, bool next) {
        e_.begin_instruction(off);
        // A loop head in a run has its check in its variants.
        if (!e_.enters_run(off)) e_.emit_spin_check(off);
        const sw::BuildSwitches& s = e_.switches;
        if (s.helpers || s.skips(op)) {
            e_.emit_fallback(off, op, next);
            return;
        }
        if (e_.run_branch(off, op) && e_.emit_chained(off, op)) return;
        if (!s.no_branch && e_.emit_branch(off, op)) return;
        emit_generic(off, op, next);
    }

private:
    Emitter& e_;
    Compiler& c_;
    const std::map<uint32_t, SpinRecord*>& spins_;


    // With no_fp set the class is 0, and is_inline() accepts none of the opcodes fp_class() knows,
    // so every FPU instruction ends in the fallback.
    void emit_generic(uint32_t off, uint16_t op, bool next) {
        const sw::BuildSwitches& s = e_.switches;
        const int cls = s.no_fp ? 0 : fp_class(op);
        // Every FPU instruction qualifies for the straight runs (the FMOV
        // forms with SZ set leave theirs at the guard).
        if (cls != 0 && e_.emit_chained(off, op)) return;
        if (is_inline(op)) {
            if (e_.emit_chained(off, op)) return;
            const bool writes = e_.emit_instruction(off, op);
            e_.emit_timing(op);
            e_.emit_transfer(off + 2, next, writes);
            return;
        }
        e_.emit_fallback(off, op, next);
    }
};

}  // namespace

bool Rec::build(sh4::Cpu& cpu) {
    const auto began = std::chrono::steady_clock::now();
    if (cpu.ram == nullptr) return false;
    processor = &cpu;
    const uint32_t base = static_cast<uint32_t>(config_->base);
    const std::vector<uint32_t> program = discover_code(cpu.ram, base, seeds(cpu));
    // Up to here the current build is untouched; a failure further down leaves an empty Build
    // instead.
    if (program.empty()) return false;

    stash();

    Build& b = current;
    b.start = program.front();
    b.end = program.back() + 2;
    // One slot per halfword from the first to the last instruction, gaps included, which relies on
    // the list being in ascending order. Offsets 0x1000 to 0x1010 give end 0x1012 and n = 9;
    // 0x1004 is slot 2.
    const size_t n = (b.end - b.start) / 2;
    b.compiled.assign(n, 0);
    b.changed.assign(n, 0);
    b.copy.assign(n, 0);
    for (uint32_t v : program) {
        b.compiled[(v - b.start) / 2] = 1;
        // Later passes read opcodes from this snapshot, so loop detection and emission see the
        // same values.
        b.copy[(v - b.start) / 2] = opcode_at(cpu.ram, v);
    }
    std::memset(flags, 0, sizeof flags);
    ++generation;
    // Pages are 4 KB: offset 0x12345 marks page 0x12.
    for (uint32_t v : program) flags[v >> 12] = PAGE_CODE;
    point_page_flags();
    spin_records.clear();

    const sw::BuildSwitches switches = sw::BuildSwitches::read();

    Compiler c(*runtime_);
    if (!c.ok()) {
        b = Build{};
        return false;
    }
    // Indexed by byte offset from start, not by halfword like the arrays above, hence twice n.
    b.entry_table.assign(2 * n, 0);
    b.alone_mask.assign(n, 0);

    Emitter e(c, *this, cpu, b.start, b.end, b.compiled, switches);
    e.choose_cached(program);
    c.enter();
    // The RAM address is baked into the code, so the routine works only with this block. The entry
    // address arrives in R0, which must survive until the jump below.
    c.mov(Mov::P, reg(RAM), imm(static_cast<int64_t>(reinterpret_cast<uintptr_t>(cpu.ram))));
    e.load_timing();
    c.ijump(reg(Reg::R0));
    e.emit_head();

    // Loop heads: targets of short backward conditional branches.
    std::map<uint32_t, SpinRecord*> spins;
    if (!sw::is_set("VF4_REC_NOSPIN")) {
        for (uint32_t off : program) {
            const uint16_t op = b.copy[(off - b.start) / 2];
            const sh4::rec_info::Branch kind = branch_kind(op);
            if (kind != sh4::rec_info::BR_COND && kind != sh4::rec_info::BR_COND_DELAYED) continue;
            const uint32_t target = disp8_target(off, op);
            // The subtraction is unsigned. A branch at 0x1020 to 0x1000 gives 0x20 and is kept;
            // one to 0x1040 wraps to 0xFFFFFFE0 and is dropped.
            if (off - target > 0x80 || target > off) continue;
            if (target < b.start || target >= b.end || b.compiled[(target - b.start) / 2] == 0) continue;
            // Several branches to one head share a single record.
            if (spins.count(target) != 0) continue;
            auto r = std::make_unique<SpinRecord>();
            r->loop_address = base + target;
            // The map only borrows the record; spin_records owns it, and its address stays the
            // same when the vector grows or is moved into the build.
            spins[target] = r.get();
            spin_records.push_back(std::move(r));
        }
    }

    e.spin_heads = &spins;
    InstructionBuilder ib(e, spins);
    for (size_t i = 0; i < program.size(); ++i) {
        const uint32_t off = program[i];
        // True only when the following halfword is also compiled: 0x100 then 0x102 qualifies,
        // 0x100 then 0x106 does not.
        const bool next = i + 1 < program.size() && program[i + 1] == off + 2;
        ib.emit(off, b.copy[(off - b.start) / 2], next);
    }
    e.emit_common();

    size_t size = 0;
    // Emission errors are only latched while emitting, so this null result is where they surface.
    void* code = c.generate(size);
    if (code == nullptr) {
        b = Build{};
        spin_records.clear();
        return false;
    }
    // Label addresses exist only once the code has its final place, so this must follow
    // generate().
    e.fill_entry_table(code, program, b.entry_table.data(), b.alone_mask.data());

    if (const char* path = std::getenv("VF4_REC_SYMS")) {
        // Append mode keeps the listings of earlier builds; each starts with its own header line.
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "build %p %zu\n", code, size);
            for (uint32_t v : program)
                std::fprintf(f, "%llx %08x\n", static_cast<unsigned long long>(b.entry_table[v - b.start]),
                             base + v);
            std::fclose(f);
        }
    }

    b.code = code;
    b.entry = reinterpret_cast<EntryFn>(code);
    b.code_size = size;
    b.hash = program_hash(program, cpu.ram);
    b.spins = std::move(spin_records);
    spin_records.clear();
    probe_interval = FIRST_PROBE_INTERVAL;
    b.changed_count = 0;
    b.active = 1;
    offer_current();
    ++build_count;

    if (sw::log()) {
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        std::fprintf(stderr,
                     "rec: build %llu at instruction %llu (PC %08X): %zu instructions, %.1f ms, %zu KB of code, "
                     "%u KB of labels, %zu kept\n",
                     static_cast<unsigned long long>(build_count), static_cast<unsigned long long>(cpu.executed),
                     cpu.pc, program.size(), ms, size >> 10, (b.end - b.start) >> 8, kept.size());
    }
    return true;
}

}  // namespace sh4rec
