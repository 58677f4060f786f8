#pragma once
// The system block: the register window at 0x005F6800-0x005F7CFF, the PVR
// register block at 0x005F8000 and the interrupt controller that folds every
// device's interrupt bits into the processor's three IRL levels (6, 4, 2).
//
// Wiring (by the board): set `cpu` and `scheduler`; the Maple entries may be
// added to `registers` before init(), the G1 DMA hooks after it. The video
// timing (write_pvr_register, set_line_timing, cycles_to_event_line,
// line_event) lives with the board's video timing code.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>

namespace sh4 {
struct Cpu;
}

namespace naomi2 {

class Scheduler;

class Holly {
public:
    // What an access to a register does when it has no callback. The
    // window's own behaviours are kinds, not callbacks: the hot registers
    // (the interrupt status words the programs poll) cost no indirect call.
    enum class Kind : uint8_t {
        PLAIN,    // the stored value
        STATUS,   // an interrupt status or mask word of the controller
        SUSPEND,  // G2 channel suspend: only bit 0 takes a write
        DROP,     // writes accepted and dropped
        ZERO,     // reads 0
    };

    // One register of the window. A callback, where a device sets one,
    // takes the place of the kind for that direction.
    struct Register {
        Kind kind = Kind::PLAIN;
        bool readable = false;
        bool writable = false;
        uint32_t write_mask = 0xFFFFFFFFu;  // bits a plain write stores
        uint32_t fixed_bits = 0;            // bits forced to one on a plain write
        uint32_t value = 0;
        std::function<uint32_t(uint32_t address)> on_read;
        std::function<void(uint32_t address, uint32_t value)> on_write;
    };

    // Interrupt sources for raise_interrupt: bit number + 256 x bank.
    static constexpr uint32_t BANK_EXT = 256;
    static constexpr uint32_t BANK_ERR = 512;
    static constexpr uint32_t INT_RENDER_VIDEO = 0;
    static constexpr uint32_t INT_RENDER_ISP = 1;
    static constexpr uint32_t INT_RENDER_TSP = 2;
    static constexpr uint32_t INT_VBLANK_IN = 3;
    static constexpr uint32_t INT_VBLANK_OUT = 4;
    static constexpr uint32_t INT_HBLANK = 5;
    static constexpr uint32_t INT_END_OPAQUE = 7;
    static constexpr uint32_t INT_END_OPAQUE_MOD = 8;
    static constexpr uint32_t INT_END_TRANS = 9;
    static constexpr uint32_t INT_END_TRANS_MOD = 10;
    static constexpr uint32_t INT_MAPLE_DMA = 12;
    static constexpr uint32_t INT_G1_DMA = 14;
    static constexpr uint32_t INT_END_PUNCH = 21;
    static constexpr uint32_t INT_EXT_SOUND = BANK_EXT + 1;   // level, owned by the sound chip
    static constexpr uint32_t INT_EXT_MEDIA = BANK_EXT + 3;   // level, owned by the media board
    static constexpr uint32_t INT_ERR_MAPLE = BANK_ERR + 9;
    // List-end bits by list type: opaque, opaque modifier, translucent,
    // translucent modifier, punch-through.
    static constexpr uint32_t list_end_bits[5] = {7, 8, 9, 10, 21};
    // Bit masks in the status words.
    static constexpr uint32_t ISTEXT_SOUND = 1u << 1;
    static constexpr uint32_t ISTEXT_MEDIA = 1u << 3;

    // Window offsets (address - 0x005F6800).
    static constexpr uint32_t WINDOW_BASE = 0x005F6800;
    static constexpr uint32_t SB_ISTNRM = 0x0100;
    static constexpr uint32_t SB_ISTEXT = 0x0104;
    static constexpr uint32_t SB_ISTERR = 0x0108;
    static constexpr uint32_t SB_IML2NRM = 0x0110;  // + 16 x level index + 4 x kind

    // Members in this order.
    std::function<void()> field_end_hook;   // line 0 begins
    std::function<void()> vblank_out_hook;  // VBlank-out line, before its bit is raised
    // Offered the 32-bit PVR register writes before they are stored; true = handled.
    std::function<bool(uint32_t offset, uint32_t value)> pvr_write_hook;
    alignas(4) uint8_t pvr_regs[0x8000]{};  // 0x005F8000-0x005FFFFF, little-endian words
    uint32_t istnrm = 0;   // SB_ISTNRM
    uint32_t istnrm2 = 0;  // the same bits for the tile accelerator and render done, seen with address bit 25
    uint32_t istext = 0;   // SB_ISTEXT, levels set and cleared by their sources
    uint32_t isterr = 0;   // SB_ISTERR
    uint32_t iml[3][3]{};  // [level 2, 4, 6][normal, external, error]
    // Keyed by (address - 0x005F6800) & 0xFFFC. Records are added, never
    // removed: the access table points into the map's nodes.
    std::map<uint32_t, Register> registers;
    sh4::Cpu* cpu = nullptr;
    Scheduler* scheduler = nullptr;
    // Line timing (video timing).
    uint32_t cycles_per_line = 0;
    uint32_t cycles_per_field = 0;
    uint32_t lines_per_field = 512;
    uint32_t line = 0xFFFFFFFFu;
    uint32_t line_cycles = 0;

    Holly() = default;
    Holly(const Holly&) = delete;
    Holly& operator=(const Holly&) = delete;

    // Builds the register table (keeps entries already added by the Maple
    // bus). The callbacks capture `this`: a Holly is never copied or moved.
    void init();
    // Every register's value to 0, then the reset values; status and mask
    // words 0; update_interrupts. The PVR block is the video timing's.
    void reset();

    // 8/16/32-bit accesses in the window; narrow writes arrive zero-extended.
    uint32_t read_register(uint32_t address);
    void write_register(uint32_t address, uint32_t value);

    // Sets bit (source & 31) in the bank (source >> 8); `both` also sets a
    // normal bit in istnrm2. Then update_interrupts.
    void raise_interrupt(uint32_t source, bool both);
    // Drives the processor's three IRL sources from status AND masks.
    void update_interrupts();

    // The register record at a window offset, created (no access) if missing.
    Register& reg(uint32_t offset) { return registers[offset & 0xFFFC]; }
    uint32_t pvr_word(uint32_t offset) const;
    void set_pvr_word(uint32_t offset, uint32_t value);

    // Video timing (implemented with the board's video timing).
    void write_pvr_register(uint32_t address, uint32_t value);
    void set_line_timing();
    uint32_t cycles_to_event_line() const;
    int line_event(int interval, int late);

private:
    static constexpr uint32_t kWindowWords = (0x005F7CFF + 1 - WINDOW_BASE) / 4;

    uint32_t read_status(uint32_t address, uint32_t offset);
    void write_status(uint32_t address, uint32_t offset, uint32_t value);
    // The record at a window offset, or null; the table follows the map.
    Register* find(uint32_t offset) {
        if (registers.size() != table_records_) rebuild_table();
        if (offset < kWindowWords * 4) return table_[offset >> 2];
        auto it = registers.find(offset);
        return it == registers.end() ? nullptr : &it->second;
    }
    void rebuild_table();

    // Every window word's record, by offset / 4, as of table_records_ records.
    std::array<Register*, kWindowWords> table_{};
    size_t table_records_ = SIZE_MAX;
};

}  // namespace naomi2
