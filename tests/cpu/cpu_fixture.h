#pragma once
// Shared set-up for processor tests: a reset processor on a fake bus, and a
// way to run a few hand-assembled opcodes.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "cpu/fp_bits.h"
#include "cpu/sh4.h"
#include "tests/support/fake_bus.h"

namespace qv {

inline uint32_t f2u(float f) { return sh4::ops::bits_f(f); }
inline float u2f(uint32_t v) { return sh4::ops::as_f(v); }
inline uint64_t d2u(double d) { return sh4::ops::bits_d(d); }

class CpuTest : public ::testing::Test {
protected:
    static constexpr uint32_t CODE = 0x8C010000;  // P1 mirror of RAM

    CpuTest() : bus(new FakeBus) {
        bus->attach(cpu);
        // Bank 0, privileged, interrupts blocked only by IMASK 15.
        cpu.set_sr(0x400000F0);
        cpu.update_accept();
        cpu.pc = CODE;
        // Steps run outside run(): let FPSCR writes reach MXCSR as in a run.
        cpu.fp_live = 1;
    }
    ~CpuTest() override { delete bus; }

    // Places the opcodes at CODE (followed by NOPs) and steps through them.
    void run_ops(std::initializer_list<uint16_t> ops) {
        place(CODE, ops);
        cpu.pc = CODE;
        step_until(cpu, CODE + 2 * static_cast<uint32_t>(ops.size()), ops.size());
    }
    void place(uint32_t at, std::initializer_list<uint16_t> ops) {
        uint32_t a = at;
        for (uint16_t op : ops) {
            uint8_t b[2] = {static_cast<uint8_t>(op), static_cast<uint8_t>(op >> 8)};
            bus->load(a, b, 2);
            a += 2;
        }
    }
    // One instruction through the timed path, as the run loop would.
    void step() { cpu.step_at(cpu.pc, bus->fetch16(cpu.pc)); }

    sh4::Cpu cpu;
    FakeBus* bus;
};

}  // namespace qv
