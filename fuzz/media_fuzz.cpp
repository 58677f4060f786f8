// Drives a media board, its G1 DMA and its serial EEPROM with arbitrary
// register writes over a small (possibly empty) game image. Every offset
// comes from the input; nothing may index outside the image or the RAM.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "board/system/holly.h"
#include "board/media/media_board.h"
#include "board/media/serial_eeprom.h"
#include "cpu/scheduler.h"

namespace {

// Far smaller than the addresses fuzzed registers can hold, so the memory callbacks must fold or
// refuse them.
constexpr uint32_t kRamBytes = 0x10000;

struct Input {
    const uint8_t* p;
    size_t n;
    // Lowest byte first. Once the input runs out the missing high bytes are 0: a last 34 12 read
    // as four bytes gives 0x1234. bytes may be at most 4, the width of v.
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes && n > 0; ++i, ++p, --n) v |= uint32_t(*p) << (8 * i);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    static std::vector<uint8_t> ram(kRamBytes);
    // The RAM outlives a run, so it is cleared for a finding not to depend on earlier inputs.
    std::memset(ram.data(), 0, ram.size());
    naomi2::Holly holly;
    naomi2::Scheduler scheduler;
    naomi2::MediaBoard media;
    naomi2::SerialEeprom eeprom;
    eeprom.preset();
    eeprom.reset_protocol();
    holly.scheduler = &scheduler;
    holly.init();
    holly.reset();

    const uint32_t layout = in.take(1);
    media.gdrom = (layout & 1) != 0;
    // gdrom wins over m2: layout 3 gives gdrom alone, 6 gives m2 with the EEPROM.
    media.m2 = !media.gdrom && (layout & 2) != 0;
    media.rom.resize(in.take(2));
    for (size_t i = 0; i < media.rom.size(); ++i) media.rom[i] = uint8_t(i * 7);
    media.eeprom = (layout & 4) ? &eeprom : nullptr;

    bool irq = false;
    media.irq = [&](bool level) { irq = level; };
    media.irq_pending = [&] { return irq; };
    // The remainder is at most 65527, so even an 8-byte access ends inside the RAM; 0xFFFC becomes
    // 4.
    auto ram_at = [](uint32_t a) { return (a & 0x1FFFFFFF) % (kRamBytes - 8); };
    media.read32 = [&](uint32_t a) {
        uint32_t v;
        std::memcpy(&v, ram.data() + ram_at(a), 4);
        return v;
    };
    media.write32 = [&](uint32_t a, uint32_t v) { std::memcpy(ram.data() + ram_at(a), &v, 4); };
    media.write64 = [&](uint32_t a, uint64_t v) { std::memcpy(ram.data() + ram_at(a), &v, 8); };
    media.host_pointer = [&](uint32_t a, uint32_t length) -> uint8_t* {
        uint32_t o = a & 0x1FFFFFFF;
        // Refuses where ram_at folds. Testing o first keeps the subtraction from wrapping, and o +
        // length, which could overflow, is never formed. At 0xFFF0, 16 bytes pass and 17 give
        // null.
        return (o < kRamBytes && length <= kRamBytes - o) ? ram.data() + o : nullptr;
    };
    media.arm_network_event = [&](int32_t d) { scheduler.arm(naomi2::MediaBoard::kNetworkSlot, d); };
    media.holly = &holly;
    media.scheduler = &scheduler;
    media.init_g1_dma();
    media.reset();

    // A turn uses up at least its selector byte, so short inputs end the loop before the limit
    // does.
    for (int ops = 0; ops < 4096 && in.n > 0; ++ops) {
        switch (in.take(1) % 6) {
        case 0: {
            uint32_t offset = in.take(1);
            uint32_t value = in.take(4);
            media.write(0x5F7000 + offset, value, 1 << (in.take(1) % 3));
            break;
        }
        case 1: media.read(0x5F7000 + in.take(1)); break;
        case 2: {
            static const uint32_t regs[] = {0x0C04, 0x0C08, 0x0C14, 0x0C18};
            uint32_t r = regs[in.take(1) % 4];
            // These registers, 0x5F7404 to 0x5F7418, lie past the 256 bytes that case 0 can reach.
            holly.write_register(0x005F6800 + r, in.take(4));
            break;
        }
        case 3:
            // One step a turn, and only while the status reads 1, so other writes can fall between
            // the steps of a running transfer.
            if (holly.reg(naomi2::MediaBoard::SB_GDST).value == 1) media.g1_dma_step();
            break;
        // The loop does not run the scheduler itself, so the event is called directly, armed or
        // not.
        case 4: media.network_event(0, 0); break;
        case 5: eeprom.write_pins(in.take(1), (in.take(1) & 1) ? naomi2::SerialEeprom::kPortAPins
                                                                 : naomi2::SerialEeprom::kMediaPins);
            break;
        }
    }
    return 0;
}
