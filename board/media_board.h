#pragma once
// The media board on the G1 bus: the cartridge ROM board or the DIMM board
// with the game image, its register block at 0x005F7000, its serial EEPROM
// and the hooks the board fills. This record holds what construction, reset
// and snapshots touch; the register behaviour, G1 DMA and DIMM commands
// arrive with their own units (until then the registers read 0xFFFF and
// ignore writes, as unlisted offsets do).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace naomi2 {

struct SerialEeprom;

class MediaBoard {
public:
    static constexpr int kNetworkSlot = 17;

    // Load side (survives reset).
    std::vector<uint8_t> rom;  // the game image
    bool gdrom = false;        // the game came from a disc: DIMM board
    bool m2 = false;           // cartridge with the 4 MB program chip layout
    std::string error;         // first loading error

    // Registers.
    uint32_t pio_offset = 0;
    bool auto_increment = false;
    uint32_t dma_offset = 0;
    uint32_t dma_count = 0;
    uint16_t dimm_command = 0;
    uint16_t dimm_offset = 0;
    uint16_t dimm_param_low = 0;
    uint16_t dimm_param_high = 0;

    SerialEeprom* eeprom = nullptr;  // serial EEPROM B

    // Filled by the board.
    std::function<void(bool level)> irq;
    std::function<bool()> irq_pending;
    std::function<uint32_t(uint32_t address)> read32;
    std::function<void(uint32_t address, uint32_t value)> write32;
    std::function<void(int32_t delay)> arm_network_event;

    MediaBoard() = default;
    MediaBoard(const MediaBoard&) = delete;
    MediaBoard& operator=(const MediaBoard&) = delete;

    // Register block, address with its mirror bits cleared.
    uint32_t read(uint32_t) { return 0xFFFF; }
    void write(uint32_t, uint32_t, int) {}

    // Power-on register values; disarms the DIMM board's network event.
    void reset() {
        pio_offset = 0;
        auto_increment = false;
        dma_count = 0xFFFF;
        dma_offset = 0x500;
        dimm_command = dimm_offset = dimm_param_low = dimm_param_high = 0;
        if (arm_network_event) arm_network_event(-1);
    }

    // Scheduler slot 17: the DIMM board's once-a-second network status.
    int network_event(int, int) { return 0; }
};

}  // namespace naomi2
