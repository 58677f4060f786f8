/*
 * Lets a test drive the unit from outside and look at what it did. Input goes in by three roads:
 * PVR register stores, 32-byte FIFO packets and words in the geometry window. Interrupts, stamped
 * pages and finished frames come back through hooks into plain members. A typical test turns
 * capture on, sets up one tile, starts a list, sends packets and then starts a render, which hands
 * the frame to the sink.
 */
#pragma once
// A tile-accelerator unit wired to plain memories, a real scheduler and a
// recording interrupt hook, as the board wires it.
#include <cstring>
#include <memory>
#include <vector>

#include "board/ta/ta.h"
#include "cpu/scheduler.h"
#include "tests/support/ta_builder.h"

namespace qvtest {

// The unit keeps pointers into these vectors, and its hooks capture `this`, so a rig has to stay
// where it was built, and its memories must not be resized.
struct TaRig {
    static constexpr uint32_t kRegionBase = 0x100000;
    static constexpr uint32_t kOlBase = 0x200000;

    std::vector<uint8_t> texture = std::vector<uint8_t>(naomi2::Ta::kTextureRamSize);
    std::vector<uint8_t> area10 = std::vector<uint8_t>(naomi2::Ta::kArea10RamSize);
    std::vector<uint8_t> system = std::vector<uint8_t>(naomi2::Ta::kSystemRamSize);
    std::vector<uint8_t> pvr = std::vector<uint8_t>(naomi2::Ta::kPvrRegsSize);
    naomi2::Scheduler scheduler;
    naomi2::Ta ta;

    std::vector<int> raised;                   // interrupt bits in raising order
    std::vector<uint32_t> stamped_pages;       // texture pages stamped
    // Read through the hook when the unit asks for it, so a test can set it at any time before the
    // transfer.
    uint32_t sar2 = 0;
    int sink_calls = 0;
    std::vector<uint8_t> sink_fifo, sink_geometry, sink_regs;

    TaRig() {
        ta.texture_ram = texture.data();
        ta.area10_ram = area10.data();
        ta.system_ram = system.data();
        ta.stamp_texture = [this](uint32_t offset, uint32_t length) {
            // Lists each 4 KiB page the range touches: offset 0x1FFF with length 2 gives pages 1
            // and 2. The test of `length` keeps an empty range from wrapping below zero.
            for (uint32_t p = offset >> 12; length && p <= (offset + length - 1) >> 12; ++p)
                stamped_pages.push_back(p);
        };
        ta.source_address = [this] { return sar2; };
        ta.pvr_regs = pvr.data();
        ta.raise_interrupt = [this](int bit) { raised.push_back(bit); };
        ta.scheduler = &scheduler;
        // Memories and hooks are all in place before this runs.
        ta.init();
        scheduler.reset();
    }

    void capture_frames() {
        ta.capture = 1;
        ta.frame_sink = [this](const naomi2::Ta::Frame& f) {
            ++sink_calls;
            // Copies, because the frame is only lent to the sink; a later frame overwrites them.
            sink_fifo = f.fifo;
            sink_geometry = f.geometry;
            sink_regs.assign(f.regs.begin(), f.regs.end());
        };
    }

    uint32_t reg(uint32_t offset) const {
        uint32_t v;
        std::memcpy(&v, &pvr[offset], 4);
        return v;
    }
    // Goes straight to memory, so the unit does not react; use `pvr_write` for stores that should
    // have an effect.
    void set_reg(uint32_t offset, uint32_t value) { std::memcpy(&pvr[offset], &value, 4); }
    // A PVR register store as the system block makes it.
    void pvr_write(uint32_t offset, uint32_t value) {
        // A false return means the unit left the store to the caller.
        if (!ta.pvr_write(offset, value)) set_reg(offset, value);
    }

    // One tile, 32-byte opaque blocks, the region entry of tile 0 pointing at
    // the object-list area.
    void one_tile_setup(uint32_t ol_base = kOlBase) {
        set_reg(naomi2::Ta::REGION_BASE, kRegionBase);
        set_reg(naomi2::Ta::TA_OL_BASE, ol_base);
        set_reg(naomi2::Ta::TA_ALLOC_CTRL, 1);
        set_reg(naomi2::Ta::TA_GLOB_TILE_CLIP, 0);
        RegionEntry e;
        e.last = true;
        e.opaque = ol_base;
        write_region_array(texture.data(), kRegionBase, {e}, false);
    }
    void list_init() { pvr_write(naomi2::Ta::TA_LIST_INIT, 0x80000000u); }
    void list_cont() { pvr_write(naomi2::Ta::TA_LIST_CONT, 0x80000000u); }
    void start_render() { pvr_write(naomi2::Ta::STARTRENDER, 0xFFFFFFFFu); }

    void send(const TaStream& s) {
        for (const TaPacket& p : s.packets()) ta.fifo_write(p.data());
    }
    void send(const TaPacket& p) { ta.fifo_write(p.data()); }
    // Eight 32-bit writes into the geometry command window.
    void window(const TaPacket& p) {
        // Ascending order matters: index 7 must come last, as it starts the parse.
        for (uint32_t i = 0; i < 8; ++i) {
            uint32_t w;
            std::memcpy(&w, p.data() + 4 * i, 4);
            ta.window_write(i, w);
        }
    }
    void window(const std::vector<uint8_t>& bytes) {
        // A tail shorter than 32 bytes is not sent.
        for (size_t at = 0; at + 32 <= bytes.size(); at += 32) {
            TaPacket p;
            std::memcpy(p.data(), &bytes[at], 32);
            window(p);
        }
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) scheduler.tick();
    }
    // The geometry records the next frame would carry.
    const std::vector<uint8_t>& current_geometry() const {
        // `current` is negative while no list set is open; records then collect in the unit's own
        // frame.
        return ta.current >= 0 ? ta.list_sets[size_t(ta.current)].geometry : ta.frame.geometry;
    }
};

}  // namespace qvtest
