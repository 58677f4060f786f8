// The processor's bus: decoding of every address the processor does not
// serve itself, by region and area, and the store-queue burst. The system
// area (areas 0-3) and the geometry window are in memory_map_system.cpp.
#include <algorithm>

#include "board/board.h"
#include "board/system/memory_map_access.h"

namespace naomi2 {

using mm::cut;
using mm::load;
using mm::store;

namespace {
constexpr uint32_t kOnChipBase = 0xFF000000;
constexpr uint32_t kStoreQueueEnd = 0xE3FFFFFF;
constexpr uint32_t kOcRamBase = 0x7C000000;
constexpr uint32_t kOcRamEnd = 0x7FFFFFFF;
constexpr uint32_t kSbLmmode0 = 0x0084;  // window offsets of SB_LMMODE0/1
constexpr uint32_t kSbLmmode1 = 0x0088;

// Store-queue bytes as the access size sees them: the index drops the low
// bits, so a misaligned access reaches the aligned unit.
uint32_t sq_index(uint32_t a, int size) {
    return a & (size == 1 ? 0x3Fu : size == 2 ? 0x3Eu : 0x3Cu);
}

// Operand-cache RAM byte: bit 13 (OIX clear) or bit 25 (OIX set) picks the half.
uint32_t oc_index(uint32_t a, uint32_t ccr) {
    int s = (ccr & OnChip::CCR_OIX) ? 13 : 1;
    return (a & 0xFFF) | ((a >> s) & 0x1000);
}

// The 32-bit texture path's linear index (two 4 MB banks interleaved by word).
uint32_t texture32_index(uint32_t a, int size) {
    uint32_t i = Ta::texture_offset(a);
    if (size == 2) i |= a & 2;
    if (size == 1) i |= a & 3;
    return i;
}
}  // namespace

uint16_t Board::fetch16(uint32_t address) { return static_cast<uint16_t>(read(address, 2)); }
uint8_t Board::read8(uint32_t address) { return static_cast<uint8_t>(read(address, 1)); }
uint16_t Board::read16(uint32_t address) { return static_cast<uint16_t>(read(address, 2)); }
uint32_t Board::read32(uint32_t address) { return read(address, 4); }
uint64_t Board::read64(uint32_t address) {
    uint64_t low = read(address, 4);
    uint64_t high = read(address + 4, 4);
    return low | (high << 32);
}
void Board::write8(uint32_t address, uint8_t value) { write(address, value, 1); }
void Board::write16(uint32_t address, uint16_t value) { write(address, value, 2); }
void Board::write32(uint32_t address, uint32_t value) { write(address, value, 4); }
void Board::write64(uint32_t address, uint64_t value) {
    write(address, static_cast<uint32_t>(value), 4);
    write(address + 4, static_cast<uint32_t>(value >> 32), 4);
}
void Board::store_queue(uint32_t address, const uint32_t* queue) { store_queue_write(address, queue); }

uint32_t Board::read(uint32_t a, int size) {
    if (a >= 0xE0000000u) {
        if (a >= kOnChipBase) return cut(onchip.read(a, size), size);
        if (a <= kStoreQueueEnd)
            return load(reinterpret_cast<const uint8_t*>(cpu.sq), sizeof cpu.sq, sq_index(a, size), size);
        return read_unbacked(a, size);
    }
    if (a >= kOcRamBase && a <= kOcRamEnd) {
        uint32_t ccr = onchip.ccr();
        if (!(ccr & OnChip::CCR_ORA)) return 0;
        uint32_t v = 0;
        for (int k = 0; k < size; ++k) v |= static_cast<uint32_t>(oc_ram[oc_index(a + k, ccr)]) << (8 * k);
        return v;
    }
    uint32_t area = (a >> 24) & 0x1F;
    uint32_t o = a & 0x1FFFFFF;
    switch (area) {
    case 0: case 1: case 2: case 3:
        return read_system_area(a, size);
    case 4: case 6:
        return load(texture_ram.data(), kTextureRamBytes, a & 0xFFFFFF, size);
    case 5: case 7:
        return load(texture_ram.data(), kTextureRamBytes, texture32_index(a, size), size);
    case 8:
        return size == 4 ? read_geometry(a) : 0;
    case 10: case 11:
        return load(area10_ram.data(), kArea10RamBytes, o, size);
    case 12: case 13: case 14: case 15:
        return load(system_ram.data(), kSystemRamBytes, o, size);
    case 17: case 19: {
        uint32_t i = lmmode(area == 17 ? 0 : 1) == 1 ? texture32_index(a, size) : (a & 0xFFFFFF);
        return load(texture_ram.data(), kTextureRamBytes, i, size);
    }
    default:
        // 9: the command window reads 0; 16 and 18 (TA FIFO) are fed only by
        // bursts; 20-31 have nothing behind them.
        return 0;
    }
}

void Board::write(uint32_t a, uint32_t value, int size) {
    value = cut(value, size);
    if (a >= 0xE0000000u) {
        if (a >= kOnChipBase) {
            onchip.write(a, value, size);
        } else if (a <= kStoreQueueEnd) {
            store(reinterpret_cast<uint8_t*>(cpu.sq), sizeof cpu.sq, sq_index(a, size), value, size);
        } else {
            write_unbacked(a, value, size);
        }
        return;
    }
    if (a >= kOcRamBase && a <= kOcRamEnd) {
        uint32_t ccr = onchip.ccr();
        if (!(ccr & OnChip::CCR_ORA)) return;
        for (int k = 0; k < size; ++k) oc_ram[oc_index(a + k, ccr)] = static_cast<uint8_t>(value >> (8 * k));
        return;
    }
    uint32_t area = (a >> 24) & 0x1F;
    uint32_t o = a & 0x1FFFFFF;
    switch (area) {
    case 0: case 1: case 2: case 3:
        write_system_area(a, value, size);
        return;
    case 4: case 6:
        write_texture(a & 0xFFFFFF, value, size);
        return;
    case 5: case 7:
        // The 32-bit path takes no byte writes.
        if (size != 1) write_texture(texture32_index(a, size), value, size);
        return;
    case 8:
        if (size == 4) write_geometry(a, value);
        return;
    case 9:
        if (size == 4) ta.window_write((a >> 2) & 7, value);
        return;
    case 10: case 11:
        store(area10_ram.data(), kArea10RamBytes, o, value, size);
        area10_ram_stamps[o >> 12] = snapshot_stamp;
        return;
    case 12: case 13: case 14: case 15:
        write_system_ram(a, value, size);
        return;
    case 17: case 19:
        if (lmmode(area == 17 ? 0 : 1) == 1) {
            if (size != 1) write_texture(texture32_index(a, size), value, size);
        } else {
            write_texture(a & 0xFFFFFF, value, size);
        }
        return;
    default:
        return;
    }
}

void Board::map_fetch_blocks() {
    auto map = [this](uint32_t block, const uint8_t* base, uint32_t mask) {
        fetch_blocks[block] = {.base = base, .mask = mask & ~1u};
    };
    // 0x00000000-0x03FFFFFF decode their low 25 bits: wave RAM answers in
    // every such mirror. The BIOS block is the ROM path's; SRAM shares its
    // block with unbacked addresses.
    for (uint32_t block = 0; block < 32; ++block)
        if ((block & 15) >= 4 && (block & 15) <= 7) map(block, wave_ram.data(), kWaveRamBytes - 1);
    // Texture RAM's 64-bit path (0x04000000 and 0x06000000), area-10 RAM.
    for (uint32_t block = 0; block < 8; ++block) {
        map(0x20 + block, texture_ram.data(), kTextureRamBytes - 1);
        map(0x30 + block, texture_ram.data(), kTextureRamBytes - 1);
    }
    for (uint32_t block = 0; block < 16; ++block) map(0x50 + block, area10_ram.data(), kArea10RamBytes - 1);
    cpu.fetch_blocks = fetch_blocks.data();
}

void Board::write_texture(uint32_t index, uint32_t value, int size) {
    store(texture_ram.data(), kTextureRamBytes, index, value, size);
    stamp_texture_page(index);
}

void Board::write_system_ram(uint32_t a, uint32_t value, int size) {
    uint32_t o = a & sh4::RAM_MASK;
    store(system_ram.data(), kSystemRamBytes, o, value, size);
    notice_ram_write(o, a + static_cast<uint32_t>(size) - 1, static_cast<uint32_t>(size));
}

void Board::stamp_system_ram(uint32_t offset, uint32_t length) {
    if (!cpu.ram_stamps || length == 0) return;
    const uint32_t last = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(offset) + length - 1, kSystemRamBytes - 1));
    for (uint32_t page = offset >> 12; page <= last >> 12; ++page) system_ram_stamps[page] = snapshot_stamp;
}

// With a recompiler, system RAM's stamps come from the notices it asks
// for; without one, from cpu.ram_stamps while the board keeps it set.
void Board::notice_ram_write(uint32_t offset, uint32_t last_address, uint32_t length) {
    if (cpu.ram_stamps && length != 0) {
        // A DMA block may run through the end of RAM into its next mirror.
        const uint32_t last = (last_address >> 12) & 0x1FFF;
        for (uint32_t page = offset >> 12, n = 0; n < 8192; page = (page + 1) & 0x1FFF, ++n) {
            system_ram_stamps[page] = snapshot_stamp;
            if (page == last) break;
        }
    }
    sh4::Recompiler* rec = cpu.rec;
    if (!rec || !rec->page_flags) return;
    const uint32_t first = offset >> 12;
    const uint32_t last = (last_address >> 12) & 0x1FFF;
    bool watched = rec->page_flags[first] || rec->page_flags[last];
    // A DMA block longer than a page also counts the pages between its ends:
    // one watched there, between two already noted since the last save,
    // would otherwise keep a stale snapshot stamp.
    if (!watched && length > kPageBytes) {
        for (uint32_t page = (first + 1) & 0x1FFF, n = 0; page != last && n < 8192;
             page = (page + 1) & 0x1FFF, ++n)
            if (rec->page_flags[page]) {
                watched = true;
                break;
            }
    }
    if (watched) rec->note_write(offset, length);
}

uint32_t Board::lmmode(int which) {
    auto it = holly.registers.find(which ? kSbLmmode1 : kSbLmmode0);
    return it == holly.registers.end() ? 0 : it->second.value;
}

uint32_t Board::read_unbacked(uint32_t key, int size) const {
    auto it = unbacked.find(key);
    return it == unbacked.end() ? 0 : cut(it->second, size);
}

void Board::write_unbacked(uint32_t key, uint32_t value, int size) {
    unbacked[key] = cut(value, size);
}

void Board::store_queue_write(uint32_t a, const uint32_t* block) {
    uint32_t qacr = (a & 0x20) ? onchip.qacr1 : onchip.qacr0;
    uint32_t area = (qacr >> 2) & 7;
    if (area == 4) {
        uint32_t q = a & 0x1FFFFE0;
        if (q <= 0x7FFFFF) {
            ta.fifo_write(reinterpret_cast<const uint8_t*>(block));
        } else if (q <= 0xFFFFFF) {
            // The YUV converter is not emulated; its input is counted only.
            ++dropped_yuv_bursts;
        } else if (lmmode((a & 0x02000000) ? 1 : 0) == 1) {
            uint32_t i = (a & 0x800000) | ((a & 0x3FFFE0) << 1) | ((a >> 20) & 4);
            for (uint32_t k = 0; k < 8; ++k) store(texture_ram.data(), kTextureRamBytes, i + 8 * k, block[k], 4);
            stamp_texture_page(i);
        } else {
            uint32_t i = a & 0xFFFFE0;
            for (uint32_t k = 0; k < 8; ++k) store(texture_ram.data(), kTextureRamBytes, i + 4 * k, block[k], 4);
            stamp_texture_page(i);
        }
        return;
    }
    uint32_t target = (a & 0x3FFFFE0) | (area << 26);
    if ((target & 0x1E000000) == 0x0A000000) {
        uint32_t o = a & 0x1FFFFE0;
        for (uint32_t k = 0; k < 8; ++k) store(area10_ram.data(), kArea10RamBytes, o + 4 * k, block[k], 4);
        area10_ram_stamps[(a >> 12) & 0x1FFF] = snapshot_stamp;
    } else if (area <= 2) {
        for (uint32_t k = 0; k < 8; ++k) write32(target | (4 * k), block[k]);
    } else {
        uint32_t o = a & 0x1FFFFE0;
        for (uint32_t k = 0; k < 8; ++k) store(system_ram.data(), kSystemRamBytes, o + 4 * k, block[k], 4);
        notice_ram_write(o, o, 32);
    }
}

}  // namespace naomi2
