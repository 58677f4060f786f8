#pragma once
// The media board on the G1 bus: the cartridge ROM board or the DIMM board
// with the game image, its register block at 0x005F7000, its serial EEPROM
// (B), the G1 DMA that copies the image into memory, the DIMM board's
// commands and network status, and the hooks the board fills.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/event_slots.h"

namespace naomi2 {

struct SerialEeprom;
class Holly;
class Scheduler;

class MediaBoard {
public:
    static constexpr int kNetworkSlot = slot::kNetwork;
    static constexpr int kDmaSlot = slot::kG1Dma;
    static constexpr int32_t kNetworkPeriod = 200000000;  // one second
    static constexpr uint32_t kDmaStepBytes = 1024;
    static constexpr int32_t kDmaCyclesPerByte = 10;
    // Unit in which data-port writes into DIMM memory are kept for snapshots.
    static constexpr uint32_t kDimmPageBytes = 4096;

    // Register offsets in the block at 0x005F7000.
    static constexpr uint32_t PIO_OFFSET_HIGH = 0x00;
    static constexpr uint32_t PIO_OFFSET_LOW = 0x04;
    static constexpr uint32_t PIO_DATA = 0x08;
    static constexpr uint32_t DMA_OFFSET_HIGH = 0x0C;
    static constexpr uint32_t DMA_OFFSET_LOW = 0x10;
    static constexpr uint32_t DMA_COUNT = 0x14;
    static constexpr uint32_t DIMM_COMMAND = 0x3C;
    static constexpr uint32_t DIMM_OFFSET = 0x40;
    static constexpr uint32_t DIMM_PARAM_LOW = 0x44;
    static constexpr uint32_t DIMM_PARAM_HIGH = 0x48;
    static constexpr uint32_t DIMM_STATUS = 0x4C;
    static constexpr uint32_t EEPROM_PINS = 0x78;
    static constexpr uint32_t EEPROM_READ = 0x7C;

    // G1 DMA registers (window offsets from 0x005F6800).
    static constexpr uint32_t SB_GDSTAR = 0x0C04;
    static constexpr uint32_t SB_GDLEN = 0x0C08;
    static constexpr uint32_t SB_GDEN = 0x0C14;
    static constexpr uint32_t SB_GDST = 0x0C18;
    static constexpr uint32_t SB_GDSTARD = 0x0CF4;
    static constexpr uint32_t SB_GDLEND = 0x0CF8;

    // Load side (survives reset).
    std::vector<uint8_t> rom;  // the game image
    bool gdrom = false;        // the game came from a disc: DIMM board
    bool m2 = false;           // cartridge with the 4 MB program chip layout
    std::string error;         // first loading error
    // DIMM memory pages written through the data port since the game was
    // loaded, by page index, each with its bytes from before the first
    // write. Snapshots leave the game image out but carry these pages, and
    // a load puts back the old bytes of a page the snapshot does not hold.
    std::map<uint32_t, std::vector<uint8_t>> written_pages;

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
    // G1 DMA side: direct system-RAM span (null unless wholly inside), the
    // write notice after a direct copy, and the bus's 64-bit write.
    std::function<uint8_t*(uint32_t address, uint32_t length)> host_pointer;
    std::function<void(uint32_t address, uint32_t length)> dma_written;
    std::function<void(uint32_t address, uint64_t value)> write64;
    Holly* holly = nullptr;
    Scheduler* scheduler = nullptr;

    MediaBoard() = default;
    MediaBoard(const MediaBoard&) = delete;
    MediaBoard& operator=(const MediaBoard&) = delete;

    // Register block; `address` has its mirror bits cleared (only its low
    // byte counts). Reads are 16-bit; `width` is the access size in bytes.
    uint32_t read(uint32_t address);
    void write(uint32_t address, uint32_t value, int width);

    // Power-on register values; disarms the DIMM board's network event.
    void reset();
    // After a new game image is put into `rom`: no page has been written.
    void game_loaded() { written_pages.clear(); }

    // G1 DMA: installs the SB_GDEN/SB_GDST write hooks and slot 7 (after
    // Holly::init, with `holly` and `scheduler` set).
    void init_g1_dma();
    void write_gden(uint32_t value);
    void write_gdst(uint32_t value);
    // One transfer step; the delay to the next, or 0 when done.
    int g1_dma_step();

    // DIMM board.
    void execute_dimm_command();
    // Scheduler slot 17: the once-a-second network status.
    int network_event(int interval, int late);
    // A NUL-terminated text into system RAM, a word at a time; the bytes
    // after the NUL keep their values.
    void write_ram_text(uint32_t address, const char* text);

private:
    uint16_t read_data_port();
    void write_data_port(uint32_t value, int width);
    void raise(bool level) {
        if (irq) irq(level);
    }
};

class Board;
// The board's side of the media board's G1 DMA: hooks, registers, slot 7.
void wire_media_board(Board& board);

}  // namespace naomi2
