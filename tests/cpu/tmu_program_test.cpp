// A guest program starts timer 0 and spins; its underflow interrupt must be
// taken at the first slice boundary at which the count has run out.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"
#include "tests/support/programs.h"

QV_PROGRAM(tmu_underflow);

namespace qv {
namespace {

constexpr uint32_t TSTR = 0xFFD80004;
constexpr uint32_t MARKER = 0x00F00000;

// System RAM and the on-chip area, nothing else; every access goes through
// the bus so the test sees the timer start and the handler's marker.
class TimerBus : public sh4::Bus {
public:
    sh4::Cpu cpu;
    naomi2::Scheduler sched;
    naomi2::OnChip oc;
    std::vector<uint8_t> ram = std::vector<uint8_t>(32u << 20);

    uint64_t ticks = 0;
    bool started = false;
    uint64_t start_time = 0;     // exact time of the TSTR write
    int64_t expected_tick = -1;  // first tick whose time reaches the underflow
    int64_t handler_tick = -1;   // tick count when the handler signalled

    TimerBus() {
        oc.cpu = &cpu;
        oc.scheduler = &sched;
        oc.init();
        sched.reset();
        cpu.reset();
        cpu.bus = this;
        oc.reset();
    }

    static bool is_ram(uint32_t a) { return sh4::is_ram_address(a); }
    static bool is_p4(uint32_t a) { return a >= 0xFF000000u; }

    template <typename T>
    T ram_get(uint32_t a) {
        T v;
        std::memcpy(&v, ram.data() + (a & sh4::RAM_MASK), sizeof v);
        return v;
    }
    template <typename T>
    void ram_put(uint32_t a, T v) {
        std::memcpy(ram.data() + (a & sh4::RAM_MASK), &v, sizeof v);
    }
    uint32_t get(uint32_t a, int size) {
        if (is_p4(a)) return oc.read(a, size);
        if (!is_ram(a)) return 0;
        return size == 1 ? ram_get<uint8_t>(a) : size == 2 ? ram_get<uint16_t>(a) : ram_get<uint32_t>(a);
    }
    void put(uint32_t a, uint32_t v, int size) {
        if (a == MARKER) {
            handler_tick = static_cast<int64_t>(ticks);
            cpu.running = 0;
            cpu.budget = 0;
            return;
        }
        if (a == TSTR && (v & 1) != 0 && !started) {
            started = true;
            start_time = sched.exact_now(cpu.budget);  // the time the timer sees
        }
        if (is_p4(a)) return oc.write(a, v, size);
        if (!is_ram(a)) return;
        if (size == 1) ram_put<uint8_t>(a, static_cast<uint8_t>(v));
        if (size == 2) ram_put<uint16_t>(a, static_cast<uint16_t>(v));
        if (size == 4) ram_put<uint32_t>(a, v);
    }

    uint16_t fetch16(uint32_t a) override { return static_cast<uint16_t>(get(a, 2)); }
    uint8_t read8(uint32_t a) override { return static_cast<uint8_t>(get(a, 1)); }
    uint16_t read16(uint32_t a) override { return static_cast<uint16_t>(get(a, 2)); }
    uint32_t read32(uint32_t a) override { return get(a, 4); }
    uint64_t read64(uint32_t a) override { return get(a, 4) | static_cast<uint64_t>(get(a + 4, 4)) << 32; }
    void write8(uint32_t a, uint8_t v) override { put(a, v, 1); }
    void write16(uint32_t a, uint16_t v) override { put(a, v, 2); }
    void write32(uint32_t a, uint32_t v) override { put(a, v, 4); }
    void write64(uint32_t a, uint64_t v) override {
        put(a, static_cast<uint32_t>(v), 4);
        put(a + 4, static_cast<uint32_t>(v >> 32), 4);
    }
    void store_queue(uint32_t, const uint32_t*) override {}
    void tick() override {
        sched.tick();
        ++ticks;
        const uint64_t underflow = 16 * ((start_time >> 4) + 101);
        if (started && expected_tick < 0 && sched.exact_now(cpu.budget) >= underflow)
            expected_tick = static_cast<int64_t>(ticks);
        if (ticks > 100000) cpu.running = 0;  // the handler never came
    }
};

TEST(TmuProgram, UnderflowInterruptTakenAtTheRightSliceBoundary) {
    TimerBus bus;
    std::memcpy(bus.ram.data() + (qv_prog_tmu_underflow.link_address & sh4::RAM_MASK),
                qv_prog_tmu_underflow.data, qv_prog_tmu_underflow.size);
    bus.cpu.pc = qv_prog_tmu_underflow.link_address;
    bus.cpu.run();

    ASSERT_TRUE(bus.started) << std::hex << "pc " << bus.cpu.pc << " expevt " << bus.cpu.expevt << " spc " << bus.cpu.spc << std::dec << " executed " << bus.cpu.executed;
    ASSERT_GE(bus.handler_tick, 0) << "the timer interrupt was never taken";
    EXPECT_EQ(bus.handler_tick, bus.expected_tick);
    EXPECT_EQ(bus.cpu.r[6], 0x400u);            // INTEVT: TUNI0
    EXPECT_NE(bus.cpu.r[5] & 0x100, 0u);        // UNF
    // Reloaded from TCOR0 = 1000 less the counts overshot within the slice.
    EXPECT_LT(bus.cpu.r[4], 1000u);
    EXPECT_GT(bus.cpu.r[4], 1000u - 448 / 16 - 4);
    // The interrupted instruction is in the spin loop.
    EXPECT_GE(bus.cpu.spc, qv_prog_tmu_underflow.link_address);
    EXPECT_LT(bus.cpu.spc, qv_prog_tmu_underflow.link_address + 0x60);
}

}  // namespace
}  // namespace qv
