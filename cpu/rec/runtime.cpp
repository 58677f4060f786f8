// Run-time routines that compiled code calls: one interpreted instruction,
// bus accesses outside RAM, write notices, the store-queue burst and the
// FPU operations that are not emitted inline.
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "cpu/fp_bits.h"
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
using sh4::ops::bits_f;
using sh4::ops::canon_s;

void interpret_one(sh4::Cpu* cpu, uint32_t pc, uint32_t opcode) {
    if (profile::enabled()) profile::count_opcode(static_cast<uint16_t>(opcode));
    if (cpu->rec != nullptr) ++static_cast<Rec*>(cpu->rec)->fallbacks;
    cpu->step_at(pc, static_cast<uint16_t>(opcode));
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

void flush_store_queue(sh4::Cpu* cpu, uint32_t address) {
    cpu->bus->store_queue(address, cpu->sq[(address >> 5) & 1]);
}

void fmac(sh4::Cpu* cpu, uint32_t n, uint32_t m) {
    const float r = std::fmaf(as_f(cpu->fr[0]), as_f(cpu->fr[m & 15]), as_f(cpu->fr[n & 15]));
    cpu->fr[n & 15] = canon_s(r);
}

void ftrc(sh4::Cpu* cpu, uint32_t m) {
    const double v = as_f(cpu->fr[m & 15]);
    if (std::isnan(v)) cpu->fpul = 0x80000000u;
    else if (v >= 2147483648.0) cpu->fpul = 0x7FFFFFFFu;
    else if (v <= -2147483649.0) cpu->fpul = 0x80000000u;
    else cpu->fpul = static_cast<uint32_t>(static_cast<int32_t>(v));
}

void fsqrt(sh4::Cpu* cpu, uint32_t n) { cpu->fr[n & 15] = bits_f(std::sqrt(as_f(cpu->fr[n & 15]))); }

void fsrra(sh4::Cpu* cpu, uint32_t n) {
    cpu->fr[n & 15] = canon_s(1.0f / std::sqrt(as_f(cpu->fr[n & 15])));
}

void fipr(sh4::Cpu* cpu, uint32_t field) {
    const uint32_t n = (field >> 2) & 3, m = field & 3;
    double p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<double>(as_f(cpu->fr[4 * n + i])) * static_cast<double>(as_f(cpu->fr[4 * m + i]));
    cpu->fr[4 * n + 3] = canon_s(static_cast<float>(((p[0] + p[1]) + p[2]) + p[3]));
}

void ftrv(sh4::Cpu* cpu, uint32_t field) {
    const uint32_t k = field & 0xC;
    double e[4];
    for (int i = 0; i < 4; ++i) e[i] = as_f(cpu->fr[k + i]);
    float out[4];
    for (int i = 0; i < 4; ++i) {
        const double x = ((static_cast<double>(as_f(cpu->xf[i])) * e[0] +
                           static_cast<double>(as_f(cpu->xf[4 + i])) * e[1]) +
                          static_cast<double>(as_f(cpu->xf[8 + i])) * e[2]) +
                         static_cast<double>(as_f(cpu->xf[12 + i])) * e[3];
        out[i] = static_cast<float>(x);
    }
    for (int i = 0; i < 4; ++i) cpu->fr[k + i] = canon_s(out[i]);
}

void fsca(sh4::Cpu* cpu, uint32_t field) {
    const uint32_t k = field & 0xE;
    auto s = [](uint32_t a) {
        if (a < 0x8000) return bits_f(sh4::fsca_table[a]);
        return bits_f(sh4::fsca_table[a - 0x8000]) ^ 0x80000000u;
    };
    const uint32_t a = cpu->fpul & 0xFFFF;
    cpu->fr[k] = s(a);
    cpu->fr[k + 1] = s((a + 0x4000) & 0xFFFF);
}

void frchg(sh4::Cpu* cpu) { cpu->set_fpscr(cpu->fpscr ^ sh4::FPSCR_FR); }

}  // namespace sh4rec
