#pragma once
// The emulated NAOMI 2 board: the SH-4's state, every memory, the devices,
// the event scheduler, the page stamps and the hooks through which the rest
// of the program takes pictures, samples and field boundaries out of it. The
// board is the processor's bus.
//
// Life: construct (from the BIOS and EEPROM images), load the game into
// `media`, reset(), then call cpu.run() once per field. A board is never
// copied or moved: its devices hold callbacks bound to it.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "base/event_slots.h"
#include "base/zeroed_bytes.h"
#include "board/system/holly.h"
#include "board/maple/maple.h"
#include "board/media/media_board.h"
#include "board/media/serial_eeprom.h"
#include "board/ta/ta.h"
#include "cpu/onchip.h"
#include "cpu/scheduler.h"
#include "cpu/sh4.h"
#include "sound/aica.h"

namespace naomi2 {

struct TexRecolour;

class Board : public sh4::Bus {
public:
    static constexpr uint32_t kPageBytes = 4096;
    static constexpr uint32_t kBiosBytes = 0x200000;
    static constexpr uint32_t kSystemRamBytes = 0x2000000;
    static constexpr uint32_t kWaveRamBytes = 0x800000;
    static constexpr uint32_t kTextureRamBytes = 0x1000000;
    static constexpr uint32_t kArea10RamBytes = 0x2000000;
    static constexpr uint32_t kOcRamBytes = 0x2000;
    static constexpr uint32_t kSramBytes = 0x8000;
    static constexpr uint32_t kEepromBytes = 128;
    static constexpr uint32_t kSystemLatchReset = 0x0000000F;
    static constexpr uint32_t kGeometryWordBReset = 0x31;

    // Scheduler slots the board itself arms.
    static constexpr int kLineSlot = slot::kLine;
    static constexpr int kClockSlot = slot::kClock;
    static constexpr int kSampleSlot = slot::kSample;
    static constexpr int kNetworkSlot = slot::kNetwork;
    static constexpr int32_t kSampleDelay = 4535;
    static constexpr int32_t kClockDelay = 200000000;

    // ---- members, in construction order ----
    sh4::Cpu cpu;
    Scheduler scheduler;
    OnChip onchip;
    Holly holly;
    MediaBoard media;
    Maple maple;
    Ta ta;
    Aica aica;
    // The board EEPROM image with the bytes of every 16-bit word exchanged;
    // copied into the I/O board's EEPROM at every reset.
    uint8_t main_eeprom[kEepromBytes] = {};
    SerialEeprom serial_eeprom_a;  // behind the processor's port A
    SerialEeprom serial_eeprom_b;  // behind the media board's registers
    std::vector<uint8_t> bios;
    base::ZeroedBytes system_ram;
    base::ZeroedBytes wave_ram;
    base::ZeroedBytes texture_ram;  // linear layout (the 64-bit path's order)
    // Video-RAM stamps: the frame sink copies the texture pages stamped after
    // its last copy, then advances the counter.
    uint32_t vram_stamp = 1;
    std::vector<uint32_t> vram_stamps;
    // Every texture write also stamps the texture-RAM snapshot stamps.
    uint32_t* texture_snapshot_stamps = nullptr;
    uint32_t* snapshot_counter = nullptr;
    base::ZeroedBytes area10_ram;
    std::function<void()> field_hook;  // run at every field end
    std::shared_ptr<std::vector<TexRecolour>> recolour;
    // System-RAM offset -> the word that stood there before a look patch.
    std::map<uint32_t, uint32_t> patch_record;
    // Address -> last value written, for addresses without storage.
    std::map<uint32_t, uint32_t> unbacked;
    uint8_t oc_ram[kOcRamBytes] = {};
    uint8_t sram[kSramBytes] = {};
    uint64_t dropped_yuv_bursts = 0;
    uint32_t system_latch = kSystemLatchReset;
    uint32_t geometry_word_a = 0;
    uint32_t geometry_word_b = kGeometryWordBReset;
    uint32_t snapshot_stamp = 1;
    uint32_t identity = 0;
    uint32_t reset_count = 0;
    // Snapshot stamp from which the recompiler's RAM stamps are complete
    // (-1 = none yet) and its page-flag generation at that time.
    int32_t snapshot_rec_base = -1;
    uint64_t snapshot_rec_generation = 0;
    // Without a recompiler: the snapshot stamp from which the system-RAM
    // stamps are complete (-1 = none yet), valid while cpu.ram_stamps still
    // points at them.
    int32_t snapshot_interp_base = -1;
    // Snapshot page stamps, one per 4 KB page.
    std::vector<uint32_t> system_ram_stamps;
    std::vector<uint32_t> wave_ram_stamps;
    std::vector<uint32_t> texture_ram_stamps;
    std::vector<uint32_t> area10_ram_stamps;
    // Pages the last save_state or load_state copied (tests, benchmarks).
    uint64_t snapshot_pages_copied = 0;
    // The plain memories instruction fetches read directly (cpu.fetch_blocks).
    std::array<sh4::FetchBlock, sh4::FETCH_BLOCKS> fetch_blocks{};

    // Images of the wrong size are ignored: 132 bytes for the serial
    // EEPROMs, 128 for the main EEPROM. The BIOS may be shorter than 2 MB;
    // reads past its end give 0.
    Board(std::vector<uint8_t> bios_image, const std::vector<uint8_t>& serial_eeprom,
          const std::vector<uint8_t>& main_eeprom_image);
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Power-on state with the media inserted; arms the free-running events.
    void reset();
    // The part of reset that arms the sample, clock and video line events.
    void power_on_events();

    // Writes a snapshot of the board into `v`, copying only the pages
    // changed since the snapshot `v` already holds when that is this
    // board's own since its last reset. Allocates nothing once `v` has
    // reached its full size.
    void save_state(std::vector<uint8_t>& v);
    // Restores the board from a snapshot of exactly `n` bytes; true only
    // when every field was read and passed its test and the data ended
    // there. A short snapshot or a wrong magic or version changes nothing;
    // any later failure returns false with the board PARTLY RESTORED (the
    // memories and the fields read before the failure keep their new
    // values): the caller must then reset the board or load another
    // snapshot before running it.
    bool load_state(const uint8_t* data, size_t n);
    // The one snapshot format version this build writes and loads; a
    // snapshot of any other version is refused.
    static constexpr uint32_t kSnapshotVersion = 2;

    // sh4::Bus.
    uint16_t fetch16(uint32_t address) override;
    uint8_t read8(uint32_t address) override;
    uint16_t read16(uint32_t address) override;
    uint32_t read32(uint32_t address) override;
    uint64_t read64(uint32_t address) override;
    void write8(uint32_t address, uint8_t value) override;
    void write16(uint32_t address, uint16_t value) override;
    void write32(uint32_t address, uint32_t value) override;
    void write64(uint32_t address, uint64_t value) override;
    void store_queue(uint32_t address, const uint32_t* queue) override;
    void tick() override;

    // The 32-byte burst of one store queue, routed by QACR0/QACR1.
    void store_queue_write(uint32_t address, const uint32_t* block);

    // Scheduler: recompute the next due event; arm a slot from the current
    // slice boundary (-1 disarms).
    void reschedule();
    void arm_event(int slot, int32_t delay);

    // Copies bytes into texture RAM and stamps their pages; nothing happens
    // for an empty block or one that does not lie wholly inside.
    void write_texture_ram(uint32_t offset, const uint8_t* data, uint32_t length);

    // Direct access to system RAM for DMA engines: null unless the span lies
    // wholly inside system RAM (any of its mirrors).
    uint8_t* ram_span(uint32_t address, uint32_t length);
    // After a DMA wrote a RAM span: the recompiler's write notice when it
    // watches the first or last page.
    void code_page_notice(uint32_t address, uint32_t length);
    // After a write into system RAM from outside the processor and the bus
    // (the game adaptation's patches): marks its pages for the next
    // snapshot while the interpreter keeps the stamps (cpu.ram_stamps).
    void stamp_system_ram(uint32_t offset, uint32_t length);

private:
    uint32_t read(uint32_t address, int size);
    void write(uint32_t address, uint32_t value, int size);
    uint32_t read_system_area(uint32_t address, int size);
    void write_system_area(uint32_t address, uint32_t value, int size);
    uint32_t read_sound(uint32_t address, int size);
    void write_sound(uint32_t address, uint32_t value, int size);
    uint32_t read_geometry(uint32_t address);
    void write_geometry(uint32_t address, uint32_t value);
    uint32_t read_unbacked(uint32_t key, int size) const;
    void write_unbacked(uint32_t key, uint32_t value, int size);
    uint32_t lmmode(int which);
    void write_texture(uint32_t index, uint32_t value, int size);
    void stamp_texture_page(uint32_t index);
    // Stamps every 4 KiB texture page of [offset, offset + length), clipped
    // to texture RAM, in both stamp arrays.
    void stamp_texture_pages(uint32_t offset, uint32_t length);
    void write_system_ram(uint32_t address, uint32_t value, int size);
    void notice_ram_write(uint32_t offset, uint32_t last_address, uint32_t length);
    void wire_devices(const std::vector<uint8_t>& serial_eeprom);
    // Fills fetch_blocks with every 2 MB block the bus serves from plain
    // memory alone, exactly as read() would.
    void map_fetch_blocks();
};

// 64-bit hash of the four RAMs, SRAM, operand-cache RAM and the processor's
// saved fields (determinism checks, the headless runner).
uint64_t state_hash(const Board& board);

// The format version a snapshot's header names, or 0 when the bytes start
// with no snapshot header: lets a caller say why a load was refused.
uint32_t snapshot_version(const uint8_t* data, size_t n);

// The game's ROM header names where the BIOS copies the game's main program:
// its first load entry (ROM offset in 29 bits at 0x360, RAM address in 25
// bits at 0x364, length at 0x368). The game has one when the header is there
// and the entry, cut to 256 bytes, is not empty and fits ROM and RAM.
bool has_main_program_entry(const Board& board);
// Whether the main program has been copied into RAM: the entry's first 256
// bytes (at most) in RAM equal the ROM's. Never with a header shorter than
// 876 bytes or an entry outside ROM or RAM; at once with an empty entry.
bool main_program_loaded(const Board& board);

}  // namespace naomi2
