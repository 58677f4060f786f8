// The sound chip on arbitrary register traffic: SH-4 and ARM accesses of the
// whole window, wave-memory writes and samples, in any order. Every access
// must stay inside the chip's arrays whatever the registers say.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "cpu/scheduler.h"
#include "sound/aica.h"

namespace {

struct Rig {
    base::ZeroedBytes wave = base::ZeroedBytes(naomi2::Aica::WAVE_BYTES, 0);
    std::vector<uint32_t> stamps = std::vector<uint32_t>(naomi2::Aica::WAVE_BYTES >> 12, 0);
    uint32_t stamp = 1;
    bool line = false;
    naomi2::Scheduler scheduler;
    std::unique_ptr<naomi2::Aica> aica = std::make_unique<naomi2::Aica>();
    std::vector<int16_t> out;

    Rig() {
        aica->wave_ram = &wave;
        aica->wave_stamps = stamps.data();
        aica->stamp_counter = &stamp;
        aica->scheduler = &scheduler;
        aica->irq = [this](bool level) { line = level; };
        aica->irq_pending = [this] { return line; };
        aica->init();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Rig rig;
    naomi2::Aica& a = *rig.aica;
    std::memset(rig.wave.data(), 0, rig.wave.size());
    rig.scheduler.reset();
    a.reset();
    rig.out.clear();
    a.sample_output = &rig.out;
    a.music_threshold = size > 0 ? static_cast<uint32_t>(data[0]) << 15 : 0;
    a.music_volume = 128;

    // Records of 5 bytes: operation, 16-bit offset, 16-bit value.
    for (size_t i = 1; i + 5 <= size; i += 5) {
        const uint8_t op = data[i];
        const uint32_t offset = (data[i + 1] | (data[i + 2] << 8)) & 0x7FFF;
        const uint32_t value = data[i + 3] | (data[i + 4] << 8);
        switch (op & 7) {
        case 0: a.write_register8(offset, value & 0xFF); break;
        case 1: a.write_register(offset, value); break;
        case 2: (void)a.read_register16(offset); (void)a.read_register8(offset ^ 1); break;
        case 3: a.write32(0x800000 | offset, value | (value << 16)); break;
        case 4: (void)a.read32(0x800000 | offset); (void)a.read8(0x800000 | offset); break;
        case 5: {
            // Wave memory: samples and DSP ring contents somewhere in the 8 MB.
            const uint32_t at = ((static_cast<uint32_t>(op) << 16) | (offset << 1)) & 0x7FFFFC;
            a.write32(at, value * 0x10001u);
            break;
        }
        case 6:
            for (uint32_t n = 0; n <= (value & 15); ++n) a.sample_event();
            break;
        default: a.set_arm_reset(static_cast<uint8_t>(value >> 8), value & 1); break;
        }
    }
    a.sample_event();
    return 0;
}
