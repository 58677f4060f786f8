// ARM7 interpreter speed: runs a driver-like loop out of plain memory for a
// fixed number of output samples and prints the rate in millions of
// instructions per second.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/arm7.h"
#include "tests/support/programs.h"

QV_PROGRAM(arm7_driver);

namespace {

class PlainBus : public arm7::Bus {
public:
    std::vector<uint8_t> mem = std::vector<uint8_t>(0x800000, 0);
    std::vector<uint32_t> stamps = std::vector<uint32_t>(0x800000 >> 12, 0);
    uint32_t stamp = 1;

    PlainBus() {
        fetch_base = data_base = mem.data();
        fetch_mask = 0x7FFFFC;
        data_limit = 0x800000;
        data_mask = 0xFFFFFF;
        page_stamps = stamps.data();
        stamp_now = &stamp;
    }
    uint32_t fetch32(uint32_t a) override { return word(a & 0x7FFFFC); }
    uint32_t read8(uint32_t) override { return 0; }
    uint32_t read16(uint32_t) override { return 0; }
    uint32_t read32(uint32_t) override { return 0; }
    void write8(uint32_t, uint32_t) override {}
    void write16(uint32_t, uint32_t) override {}
    void write32(uint32_t, uint32_t) override {}

    uint32_t word(uint32_t a) const {
        uint32_t v;
        std::memcpy(&v, &mem[a], 4);
        return v;
    }
    void set_word(uint32_t a, uint32_t v) { std::memcpy(&mem[a], &v, 4); }
};

}  // namespace

int main() {
    PlainBus bus;
    std::memcpy(bus.mem.data(), qv_prog_arm7_driver.data, qv_prog_arm7_driver.size);
    for (uint32_t v = 0; v < 64; ++v) {
        const uint32_t rec = 0x10000 + 16 * v;
        bus.set_word(rec + 4, 0x300 + 37 * v);  // step
        bus.set_word(rec + 8, 0x100000);        // loop length
        bus.set_word(rec + 12, 0x40 + v);       // volume
    }
    for (uint32_t i = 0; i < 256; ++i) bus.mem[0x10000 + i] ^= uint8_t(i * 7);

    arm7::Cpu cpu;
    cpu.bus = &bus;
    cpu.reset();
    cpu.write_reset(false);

    constexpr int SAMPLES = 2'000'000;  // about 45 s of sound
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < SAMPLES; ++i) cpu.run_slice();
    const auto t1 = std::chrono::steady_clock::now();

    const double seconds = std::chrono::duration<double>(t1 - t0).count();
    // 3 set-up instructions, 13 per voice step, 6 per pass (a pass cut short
    // costs at most a handful of instructions' error).
    const double instructions = 3.0 + 13.0 * cpu.r[9] + 6.0 * cpu.r[8];
    std::printf("mips=%.1f\n", instructions / seconds / 1e6);
    std::printf("instructions %.0f\n", instructions);
    return 0;
}
