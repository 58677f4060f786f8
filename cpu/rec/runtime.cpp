// Run-time routines that compiled code calls: one interpreted instruction,
// bus accesses outside RAM, write notices, the store-queue burst and the
// FPU operations that are not emitted inline.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "cpu/fp_ops.h"
#include "cpu/rec/profile.h"
#include "cpu/rec/rec.h"
#include "cpu/rec/switches.h"

namespace sh4rec {

namespace profile {

namespace {
std::atomic<uint64_t> opcode_counts[65536];
std::mutex map_lock;
std::map<uint32_t, uint64_t> read_counts;
std::map<uint32_t, uint64_t> write_counts;
}  // namespace

bool enabled() { return sw::profiling(); }
uint64_t opcode_count(uint16_t op) { return opcode_counts[op].load(std::memory_order_relaxed); }
void count_opcode(uint16_t op) { opcode_counts[op].fetch_add(1, std::memory_order_relaxed); }
void count_read(uint32_t address) {
    std::lock_guard<std::mutex> g(map_lock);
    ++read_counts[address];
}
void count_write(uint32_t address) {
    std::lock_guard<std::mutex> g(map_lock);
    ++write_counts[address];
}

}  // namespace profile

using sh4::ops::as_f;

void interpret_one(sh4::Cpu* cpu, uint32_t pc, uint32_t opcode) {
    if (profile::enabled()) profile::count_opcode(static_cast<uint16_t>(opcode));
    if (cpu->rec != nullptr) ++static_cast<Rec*>(cpu->rec)->fallbacks;
    cpu->step_at(pc, static_cast<uint16_t>(opcode));
}

void interpret_at_pc(sh4::Cpu* cpu) {
    uint16_t op;
    std::memcpy(&op, cpu->ram + (cpu->pc & sh4::RAM_MASK), 2);
    interpret_one(cpu, cpu->pc, op);
}

void execute_effect(sh4::Cpu* cpu, uint32_t pc, uint32_t opcode) {
    cpu->pc = pc + 2;
    cpu->execute(static_cast<uint16_t>(opcode));
}

uint32_t bus_read8(sh4::Cpu* cpu, uint32_t address) { return cpu->bus->read8(address); }
uint32_t bus_read16(sh4::Cpu* cpu, uint32_t address) { return cpu->bus->read16(address); }
uint32_t bus_read32(sh4::Cpu* cpu, uint32_t address) {
    if (profile::enabled()) profile::count_read(address);
    return cpu->bus->read32(address);
}
void bus_write8(sh4::Cpu* cpu, uint32_t address, uint32_t value) {
    cpu->bus->write8(address, static_cast<uint8_t>(value));
}
void bus_write16(sh4::Cpu* cpu, uint32_t address, uint32_t value) {
    cpu->bus->write16(address, static_cast<uint16_t>(value));
}
void bus_write32(sh4::Cpu* cpu, uint32_t address, uint32_t value) {
    if (profile::enabled()) profile::count_write(address);
    cpu->bus->write32(address, value);
}

void notify_write(Rec* rec, uint32_t offset, uint32_t size) { rec->note_write(offset, size); }

uint64_t slice_end(Rec* rec, sh4::Cpu* cpu) { return rec->slice_end(*cpu); }

void flush_store_queue(sh4::Cpu* cpu, uint32_t address) {
    cpu->bus->store_queue(address, cpu->sq[(address >> 5) & 1]);
}

// The interpreter's own single-precision bodies (the guards made sure PR
// is clear).
void fmac(sh4::Cpu* cpu, uint32_t n, uint32_t m) { sh4::ops::fmac_single(*cpu, n & 15, m & 15); }
void ftrc(sh4::Cpu* cpu, uint32_t m) { cpu->fpul = sh4::ops::ftrc_value(as_f(cpu->fr[m & 15])); }
void fsqrt(sh4::Cpu* cpu, uint32_t n) { sh4::ops::fsqrt_single(*cpu, n & 15); }
void fsrra(sh4::Cpu* cpu, uint32_t n) { sh4::ops::fsrra_single(*cpu, n & 15); }
// `field` is bits 8-11 of the opcode: FVn in bits 2-3, FVm in bits 0-1.
void fipr(sh4::Cpu* cpu, uint32_t field) { sh4::ops::fipr_single(*cpu, field & 0xC, (field & 3) * 4); }
void ftrv(sh4::Cpu* cpu, uint32_t field) { sh4::ops::ftrv_single(*cpu, field & 0xC); }
void fsca(sh4::Cpu* cpu, uint32_t field) { sh4::ops::fsca_single(*cpu, field & 0xE); }

void frchg(sh4::Cpu* cpu) { cpu->set_fpscr(cpu->fpscr ^ sh4::FPSCR_FR); }

}  // namespace sh4rec
