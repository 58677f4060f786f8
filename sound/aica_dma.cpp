// The sound chip's DMA engine: wave memory to and from the register window,
// or zero fill of either. The transfer completes within the write that
// starts it.
#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "sound/aica.h"

namespace naomi2 {

namespace {

constexpr uint32_t DMEA_HIGH = 0x2880;
constexpr uint32_t DMEA_LOW = 0x2884;
constexpr uint32_t DRGA = 0x2888;
constexpr uint32_t DMA_CONTROL = 0x288C;
constexpr uint32_t ARM_RESET = 0x2C00;
constexpr uint32_t SCIPD = 0x28A0;
constexpr uint32_t MCIPD = 0x28B8;
constexpr uint32_t INT_DMA = 0x10;

}  // namespace

uint32_t Aica::dma_register_value(uint32_t g) {
    if (g == ARM_RESET) return (static_cast<uint32_t>(video_mode) << 8) | arm_reset;
    return read_register16(g);
}

void Aica::write_wave32(uint32_t a, uint32_t v) {
    if (!wave) return;
    wave[a] = static_cast<uint8_t>(v);
    wave[a + 1] = static_cast<uint8_t>(v >> 8);
    wave[a + 2] = static_cast<uint8_t>(v >> 16);
    wave[a + 3] = static_cast<uint8_t>(v >> 24);
    stamp_wave(a);
}

void Aica::run_dma() {
    uint32_t a = ((reg16(DMEA_HIGH) << 7) & 0x7F0000) + (reg16(DMEA_LOW) & 0xFFFC);
    uint32_t g = reg16(DRGA) & 0x7FFC;
    const uint32_t n = (reg16(DMA_CONTROL) >> 2) & 0x1FFF;
    const bool gate = reg16(DRGA) & 0x8000;
    const bool to_wave = reg16(DMA_CONTROL) & 0x8000;

    // A transfer whose register range covers the control register stores
    // the word there but never starts a nested transfer.
    in_dma_ = true;
    if (gate && to_wave) {
        const uint32_t bytes = std::min(4 * n, WAVE_BYTES - a);
        if (wave && bytes) {
            std::memset(wave + a, 0, bytes);
            for (uint32_t page = a >> 12; page <= (a + bytes - 1) >> 12; ++page) stamp_wave(page << 12);
        }
    } else if (gate) {
        for (uint32_t i = 0; i < n; ++i, g = (g + 4) & 0x7FFC) {
            if (g == ARM_RESET)
                set_arm_reset(0, 0);
            else
                write_register(g, 0);
        }
    } else if (!to_wave) {
        for (uint32_t i = 0; i < n && a < WAVE_BYTES; ++i, a += 4, g = (g + 4) & 0x7FFC) {
            const uint32_t v = wave ? load_le32(wave + a) : 0;
            if (g == ARM_RESET)
                set_arm_reset(static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v & 1));
            else
                write_register(g, v & 0xFFFF);
        }
    } else {
        for (uint32_t i = 0; i < n && a < WAVE_BYTES; ++i, a += 4, g = (g + 4) & 0x7FFC)
            write_wave32(a, dma_register_value(g));
    }
    in_dma_ = false;

    set_reg16(DMA_CONTROL, reg16(DMA_CONTROL) & ~1u);
    set_reg16(MCIPD, reg16(MCIPD) | INT_DMA);
    update_sh4_line();
    set_reg16(SCIPD, reg16(SCIPD) | INT_DMA);
    update_arm_interrupt();
}

}  // namespace naomi2
