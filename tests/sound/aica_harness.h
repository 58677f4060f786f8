#pragma once
// Test harness for the sound chip: an Aica with its own wave RAM, stamps,
// scheduler and a recorded SH-4 interrupt line, reset and ready.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "cpu/scheduler.h"
#include "sound/aica.h"

namespace aica_test {

struct Chip {
    base::ZeroedBytes wave = base::ZeroedBytes(naomi2::Aica::WAVE_BYTES, 0);
    std::vector<uint32_t> stamps = std::vector<uint32_t>(naomi2::Aica::WAVE_BYTES >> 12, 0);
    uint32_t stamp = 7;
    naomi2::Scheduler scheduler;
    std::unique_ptr<naomi2::Aica> aica = std::make_unique<naomi2::Aica>();
    bool line = false;     // istext bit 1 as the system block would hold it
    int line_changes = 0;
    std::vector<int16_t> out;

    Chip() {
        naomi2::Aica& a = *aica;
        a.wave_ram = &wave;
        a.wave_stamps = stamps.data();
        a.stamp_counter = &stamp;
        a.scheduler = &scheduler;
        a.irq = [this](bool level) {
            line = level;
            ++line_changes;
        };
        a.irq_pending = [this] { return line; };
        a.init();
        scheduler.reset();
        a.reset();
    }

    naomi2::Aica& operator*() { return *aica; }
    naomi2::Aica* operator->() { return aica.get(); }

    // SH-4 style accesses.
    void w16(uint32_t r, uint32_t v) { aica->write_register(r, v); }
    void w8(uint32_t r, uint32_t v) { aica->write_register8(r, v); }
    uint32_t r16(uint32_t r) { return aica->read_register16(r); }
    uint32_t r8(uint32_t r) { return aica->read_register8(r); }
    void vw(int voice, uint32_t o, uint32_t v) { w16(static_cast<uint32_t>(voice) * 0x80 + o, v); }

    void put16(uint32_t a, int16_t v) {
        wave[a] = static_cast<uint8_t>(v);
        wave[a + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
    }

    // Output samples without the ARM: timers, voices, DSP, output, interrupts.
    void samples(int n) {
        for (int i = 0; i < n; ++i) aica->sample_event();
    }
};

}  // namespace aica_test
