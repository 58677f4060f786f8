// Runs arbitrary SH-4 code with arbitrary register contents for a few
// slices: every opcode, exception and interrupt path must stay in bounds.
// Input: 160 bytes of registers (R0-R15, FR0-FR15, XF0-XF7 seeds, SR,
// FPSCR, GBR, VBR and interrupt levels), then the code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <xmmintrin.h>

#include "cpu/sh4.h"

namespace {

// 64 KB mirrored over the whole address space, through the bus only.
class SmallBus : public sh4::Bus {
public:
    std::vector<uint8_t> mem = std::vector<uint8_t>(0x10000, 0);
    sh4::Cpu* cpu = nullptr;
    int ticks = 0;

    template <class T>
    T get(uint32_t a) {
        T v = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            v |= static_cast<T>(static_cast<T>(mem[(a + i) & 0xFFFF]) << (8 * i));
        return v;
    }
    template <class T>
    void put(uint32_t a, T v) {
        for (size_t i = 0; i < sizeof(T); ++i) mem[(a + i) & 0xFFFF] = static_cast<uint8_t>(v >> (8 * i));
    }
    uint16_t fetch16(uint32_t a) override { return get<uint16_t>(a); }
    uint8_t read8(uint32_t a) override { return get<uint8_t>(a); }
    uint16_t read16(uint32_t a) override { return get<uint16_t>(a); }
    uint32_t read32(uint32_t a) override { return get<uint32_t>(a); }
    uint64_t read64(uint32_t a) override { return get<uint64_t>(a); }
    void write8(uint32_t a, uint8_t v) override { put(a, v); }
    void write16(uint32_t a, uint16_t v) override { put(a, v); }
    void write32(uint32_t a, uint32_t v) override { put(a, v); }
    void write64(uint32_t a, uint64_t v) override { put(a, v); }
    void store_queue(uint32_t a, const uint32_t* q) override {
        for (int i = 0; i < 8; ++i) put(a + 4 * i, q[i]);
    }
    void tick() override {
        // A device line toggles now and then so that interrupts get taken.
        cpu->set_pending(sh4::IntSource::IRL4, (ticks & 1) != 0);
        cpu->set_pending(sh4::IntSource::TUNI0, (ticks & 2) != 0);
        if (++ticks >= 3) cpu->running = 0;
    }
};

uint32_t word(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t HEADER = 160;
    if (size < HEADER + 2) return 0;
    SmallBus bus;
    sh4::Cpu cpu;
    bus.cpu = &cpu;
    cpu.bus = &bus;
    cpu.reset();
    for (int i = 0; i < 16; ++i) cpu.r[i] = word(data + 4 * i);
    for (int i = 0; i < 16; ++i) cpu.fr[i] = word(data + 64 + 4 * i);
    for (int i = 0; i < 8; ++i) cpu.xf[i] = word(data + 128 + 4 * i) ^ cpu.fr[i];
    // The code sits at 0 and again at the exception and interrupt vectors.
    const size_t code = size - HEADER < 0x400 ? size - HEADER : 0x400;
    for (uint32_t base : {0x0000u, 0x0100u, 0x0600u})
        std::memcpy(bus.mem.data() + base, data + HEADER, code);
    cpu.vbr = 0;
    cpu.pc = 0;
    cpu.set_sr(cpu.r[14]);
    cpu.set_fpscr(cpu.r[13]);
    cpu.ipra = cpu.r[12] & 0xFFFF;
    cpu.iprb = cpu.r[12] >> 16;
    cpu.iprc = cpu.r[11] & 0xFFFF;
    cpu.update_interrupt_priorities();
    cpu.run();
    // Compiled code's entry point as well, which runs inside a run.
    const unsigned saved = _mm_getcsr();
    cpu.fp_live = 1;
    cpu.apply_host_fp_control();
    cpu.step_at(cpu.pc, bus.fetch16(cpu.pc));
    // Leave the host's control word as the fuzzer found it.
    _mm_setcsr(saved);
    return 0;
}
