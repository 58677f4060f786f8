#pragma once
// The board's tile-accelerator unit. It rasterises nothing: it watches what
// the game sends towards the tile accelerator and geometry unit (TA FIFO
// bursts, the area-9 command window, calls and jumps into area-10 RAM),
// keeps it grouped per list set, and at STARTRENDER assembles one Frame for
// the frame sink. It also raises the list-end and render-done interrupts and
// performs the geometry unit's transfers into texture RAM.
//
// The unit does not know the board: every outside resource is a pointer or a
// function object that the board fills before calling init(), which gives
// scheduler slots 1 and 3 their events. The board routes PVR writes to
// pvr_write() (the system block's PVR write hook), area-4 polygon bursts to
// fifo_write(), area-9 word writes to window_write() and the geometry
// register window (0x08800000-0x0880FFFF) to register_read/register_write.
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "base/event_slots.h"

namespace naomi2 {

// A geometry packet or TA parameter the parser cannot read. Thrown by
// Ta::parse; Ta::window_write catches it and flags the packet as refused.
class ParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Scheduler;

class Ta {
public:
    static constexpr uint32_t kTextureRamSize = 0x1000000;
    static constexpr uint32_t kArea10RamSize = 0x2000000;
    static constexpr uint32_t kSystemRamSize = 0x2000000;
    static constexpr uint32_t kPvrRegsSize = 0x8000;
    static constexpr int kRenderDoneSlot = slot::kRenderDone;
    static constexpr int kTransferDoneSlot = slot::kTransferDone;
    static constexpr int32_t kRenderDelay = 1500000;     // a render that found its lists
    static constexpr int32_t kNoRenderDelay = 4096;      // a render with nothing to draw
    static constexpr int32_t kTransferDelay = 512;
    static constexpr uint32_t kMaxTransfer = 0x1000000;
    // Bounds that keep self-calling or endlessly jumping lists from
    // growing the parser's work stack or hanging the board: calls and
    // jumps that return to more packets nest at most this deep, and a
    // window packet's parse reads at most kParseByteLimit bytes.
    static constexpr int kMaxCallDepth = 16;
    static constexpr uint64_t kParseByteLimit = 0x4000000;  // per window packet
    static constexpr uint32_t kMaxRecycleAge = 61;
    // At most this many list sets exist (the snapshot format's limit); past
    // it the set opened longest ago is taken over.
    static constexpr size_t kMaxListSets = 64;
    static constexpr size_t kPoolLimit = 8;
    // ISTNRM end-of-list bit by list type: opaque, opaque modifier,
    // translucent, translucent modifier, punch-through.
    static constexpr int kListEndBit[5] = {7, 8, 9, 10, 21};

    // PVR register offsets (address & 0x7FFF) the unit reads or consumes.
    static constexpr uint32_t SOFTRESET = 0x008;
    static constexpr uint32_t STARTRENDER = 0x014;
    static constexpr uint32_t REGION_BASE = 0x02C;
    static constexpr uint32_t FPU_PARAM_CFG = 0x07C;
    static constexpr uint32_t TA_OL_BASE = 0x124;
    static constexpr uint32_t TA_ISP_BASE = 0x128;
    static constexpr uint32_t TA_NEXT_OPB = 0x134;
    static constexpr uint32_t TA_ITP_CURRENT = 0x138;
    static constexpr uint32_t TA_GLOB_TILE_CLIP = 0x13C;
    static constexpr uint32_t TA_ALLOC_CTRL = 0x140;
    static constexpr uint32_t TA_LIST_INIT = 0x144;
    static constexpr uint32_t TA_LIST_CONT = 0x160;
    static constexpr uint32_t TA_NEXT_OPB_INIT = 0x164;

    // Geometry record kinds; kFromWindow is or-ed in when the bytes did not
    // come from area-10 RAM.
    enum RecordKind : uint8_t {
        kTaRun = 0,
        kGeometryPacket = 1,
        kCallBegin = 2,
        kCallEnd = 3,
        kFromWindow = 0x80,
    };

    // One set of lists the game built against one object-list area.
    struct ListSet {
        uint32_t key = 0;    // TA_OL_BASE at the opening
        uint32_t stamp = 0;  // frame counter at the last opening
        std::vector<uint8_t> fifo;      // raw TA FIFO packets, 32 bytes each
        std::vector<uint8_t> geometry;  // geometry records
    };

    // One captured frame, the renderer's input. Owned by the unit: it changes
    // when the board runs again, so a sink copies what it keeps.
    struct Frame {
        std::array<uint8_t, kPvrRegsSize> regs{};  // PVR block, byte i at 0x005F8000 + i
        std::vector<uint8_t> fifo;
        std::vector<uint8_t> geometry;
    };

    // --- filled by the board before init() ---
    uint8_t* texture_ram = nullptr;
    uint8_t* area10_ram = nullptr;
    uint8_t* system_ram = nullptr;
    // Stamps every 4 KiB texture page of [offset, offset + length) in both
    // texture page-stamp arrays.
    std::function<void(uint32_t offset, uint32_t length)> stamp_texture;
    // The DMA controller's SAR2, read without side effects.
    std::function<uint32_t()> source_address;

    uint32_t geometry_status = 0;  // bit 0 transfer done, 1 accepted idle, 4 refused
    std::array<uint32_t, 8> staging{};  // command window words

    std::function<void(const Frame&)> frame_sink;
    uint8_t capture = 0;  // 1: record list data and deliver frames

    // System block: its PVR register block and the normal-interrupt raise
    // (sets the bit in both normal status words and updates the lines).
    uint8_t* pvr_regs = nullptr;
    std::function<void(int bit)> raise_interrupt;

    Scheduler* scheduler = nullptr;  // slots 1 and 3

    // --- the unit's own state ---
    std::vector<ListSet> list_sets;
    std::vector<std::vector<uint8_t>> pool;
    int32_t current = -1;
    uint32_t frame_counter = 1;
    int32_t continue_count = 0;
    std::array<uint8_t, 2048> fifo_table{};
    uint8_t fifo_state = 0;
    int32_t fifo_list_type = 7;
    int32_t half_pending = 0;
    int32_t vertex_kind = 0;
    int32_t parser_list_type = -1;
    Frame frame;

    // Memory sizes; the board's are the defaults, tests may shrink them.
    uint32_t texture_ram_size = kTextureRamSize;
    uint32_t area10_ram_size = kArea10RamSize;
    uint32_t system_ram_size = kSystemRamSize;
    uint64_t parse_byte_limit = kParseByteLimit;

    // Construction steps: FIFO table, parser and list state, and the events
    // of scheduler slots 1 and 3.
    void init();
    // Board reset: list sets discarded, counters and parser back to their
    // start; capture flag, sink, pool and frame contents are kept.
    void reset();

    // PVR write hook; true when the write is consumed and must not be stored.
    bool pvr_write(uint32_t offset, uint32_t value);
    void open_list(bool cont);
    bool take_list(uint32_t tag);

    // One 32-byte TA parameter from a store-queue burst.
    void fifo_write(const uint8_t* packet);
    // A 32-bit write to the area-9 command window; index = address bits 2-4.
    void window_write(uint32_t index, uint32_t value);
    // Parses a geometry stream in place; throws ParseError.
    void parse(const uint8_t* bytes, uint32_t length);
    void record(uint8_t kind, const uint8_t* bytes, uint32_t length);

    // Geometry register window, by the low 8 bits of the address; words A
    // and B are the board's own fields.
    uint32_t register_read(uint32_t address, uint32_t word_a, uint32_t word_b) const;
    void register_write(uint32_t address, uint32_t value, uint32_t& word_a, uint32_t& word_b);

    // Scheduler callbacks for slots 1 and 3; both return 0 (not re-armed).
    int render_done_event(int interval, int late);
    int transfer_done_event(int interval, int late);

    // A 32-bit-path texture address as a linear texture-RAM offset.
    static uint32_t texture_offset(uint32_t address) {
        return (address & 0x800000) | ((address & 0x3FFFFC) << 1) | ((address >> 20) & 4);
    }

    // The FIFO road's transition table (state x 256 + type x 32 + mode).
    static void fill_fifo_table(std::array<uint8_t, 2048>& table);

private:
    void reset_parser();
    void start_render();
    void tag_blocks();
    uint32_t first_region_entry(uint32_t& stride) const;
    uint32_t reg(uint32_t offset) const;
    void set_reg(uint32_t offset, uint32_t value);
    uint32_t vram32(uint32_t address) const;
    void raise(int bit);
    void arm(int slot, int32_t delay);
    std::vector<uint8_t> take_pooled();
    void give_pooled(std::vector<uint8_t>& v);
    // Bytes of area-10 RAM a call or jump packet asks to parse in place.
    struct Nested {
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        bool call = false;  // a call ends with an empty call-end record
        bool jump = false;
    };
    void parse_buffer(const uint8_t* bytes, uint32_t length);
    uint32_t geometry_packet(const uint8_t* p, uint32_t left, Nested& nested);
    uint32_t ta_run(const uint8_t* p, uint32_t left);
    void end_of_list_command(const uint8_t* p);
    void transfer(uint32_t source, uint32_t destination, uint32_t length);
    void move_into(std::vector<uint8_t>& dst, std::vector<uint8_t>& src);

    uint64_t parse_budget_ = 0;
};

}  // namespace naomi2
