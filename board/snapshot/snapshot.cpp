// Board snapshots: the header, the four memory images copied page by page
// through the snapshot stamps, then the processor, the devices and the
// board's own fields.
#include <cstring>

#include "base/sparse_pages.h"
#include "board/board.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2 {

namespace {

constexpr uint32_t kMagic = 0x53344656;  // "VF4S"
// 2: the media board's record carries the DIMM pages written through its
// data port.
constexpr uint32_t kVersion = Board::kSnapshotVersion;
constexpr size_t kHeaderBytes = 24;
constexpr size_t kSystemRamAt = kHeaderBytes;
constexpr size_t kWaveRamAt = kSystemRamAt + Board::kSystemRamBytes;
constexpr size_t kTextureRamAt = kWaveRamAt + Board::kWaveRamBytes;
constexpr size_t kArea10RamAt = kTextureRamAt + Board::kTextureRamBytes;
constexpr size_t kFixedBytes = kArea10RamAt + Board::kArea10RamBytes;
static_assert(kFixedBytes == 92274712);
// Room for the parts after the images (about 150 KB) so that a reused
// vector does not reallocate when a queue or map grows a little.
constexpr size_t kTailReserve = 512 * 1024;

struct Header {
    uint32_t magic, version, identity, reset_count, stamp, zero;
};
static_assert(sizeof(Header) == kHeaderBytes);

Header header_of(const uint8_t* p) {
    Header h;
    std::memcpy(&h, p, sizeof h);
    return h;
}

// Copies the pages stamped after `base` (every page when `all`) from the
// memory into the image; returns the number of pages copied.
uint64_t save_pages(uint8_t* image, const base::ZeroedBytes& memory, const std::vector<uint32_t>& stamps,
                    bool all, uint32_t base) {
    if (all) {
        // Pages the game never used (zero) take no memory in the image.
        base::copy_sparse(image, memory.data(), memory.size());
        return stamps.size();
    }
    uint64_t copied = 0;
    for (size_t p = 0; p < stamps.size(); ++p) {
        if (stamps[p] <= base) continue;
        std::memcpy(image + p * Board::kPageBytes, memory.data() + p * Board::kPageBytes, Board::kPageBytes);
        ++copied;
    }
    return copied;
}

}  // namespace

void Board::save_state(std::vector<uint8_t>& v) {
    // 1: the base this vector offers.
    bool same = false;
    uint32_t base = 0;
    if (v.size() >= kFixedBytes) {
        const Header h = header_of(v.data());
        if (h.magic == kMagic && h.version == kVersion && h.identity == identity) {
            same = h.reset_count == reset_count;
            base = same ? h.stamp : 0;
        }
    }

    // 2: with a recompiler, system RAM carries stamps only through its
    // notices, and only from the save at which it was last pointed at them;
    // without one, through the interpreter's and the board's own stores,
    // from the save that last pointed the processor at them.
    sh4::Recompiler* rec = cpu.rec;
    bool system_from_stamps = false;
    if (!rec) {
        if (cpu.ram_stamps != system_ram_stamps.data()) {
            cpu.ram_stamps = system_ram_stamps.data();
            snapshot_interp_base = -1;
        }
        system_from_stamps = snapshot_interp_base != -1 && base >= static_cast<uint32_t>(snapshot_interp_base);
    } else {
        if (rec->page_stamps != system_ram_stamps.data()) {
            rec->page_stamps = system_ram_stamps.data();
            rec->stamp_now = &snapshot_stamp;
            snapshot_rec_base = -1;
        }
        if (rec->generation != snapshot_rec_generation) snapshot_rec_base = -1;
        system_from_stamps = snapshot_rec_base != -1 && base >= static_cast<uint32_t>(snapshot_rec_base);
    }

    // 3, 4.
    if (v.capacity() < kFixedBytes + kTailReserve) v.reserve(kFixedBytes + kTailReserve);
    v.resize(kFixedBytes);
    const Header h{.magic = kMagic, .version = kVersion, .identity = identity, .reset_count = reset_count,
                   .stamp = snapshot_stamp, .zero = 0};
    std::memcpy(v.data(), &h, sizeof h);

    // 5, 6.
    uint8_t* out = v.data();
    uint64_t pages = save_pages(out + kSystemRamAt, system_ram, system_ram_stamps, !(same && system_from_stamps), base);
    pages += save_pages(out + kWaveRamAt, wave_ram, wave_ram_stamps, !same, base);
    pages += save_pages(out + kTextureRamAt, texture_ram, texture_ram_stamps, !same, base);
    pages += save_pages(out + kArea10RamAt, area10_ram, area10_ram_stamps, !same, base);
    snapshot_pages_copied = pages;

    // 7.
    snap::Writer w(v);
    snap::save_cpu(w, cpu, scheduler);
    snap::save_onchip(w, onchip);
    snap::save_holly(w, holly);
    snap::save_media(w, media);
    snap::save_maple(w, maple);
    snap::save_ta(w, ta);
    snap::save_aica(w, aica);
    snap::save_serial_eeprom(w, serial_eeprom_a);
    snap::save_serial_eeprom(w, serial_eeprom_b);
    w.count(unbacked.size());
    for (const auto& [address, value] : unbacked) {
        w.value(address);
        w.value(value);
    }
    w.value(oc_ram);
    w.value(sram);
    w.value(dropped_yuv_bursts);
    w.value(system_latch);
    w.value(geometry_word_a);
    w.value(geometry_word_b);

    // 8: from here every system-RAM write is noticed and stamped.
    if (!rec && snapshot_interp_base == -1) snapshot_interp_base = static_cast<int32_t>(snapshot_stamp);
    if (rec) {
        if (snapshot_rec_base == -1) snapshot_rec_base = static_cast<int32_t>(snapshot_stamp);
        rec->watch_all_pages();
        snapshot_rec_generation = rec->generation;
    }
    // 9.
    ++snapshot_stamp;
}

namespace {

// Restores one memory page by page: a page is left alone when its stamp
// says it is unchanged since the snapshot (`trusted`) or when it equals its
// image; any other page is copied and `copied(page)` called.
template <class Copied>
uint64_t load_pages(base::ZeroedBytes& memory, const std::vector<uint32_t>& stamps, const uint8_t* image,
                    bool trusted, uint32_t base, Copied copied) {
    uint64_t n = 0;
    for (size_t p = 0; p < stamps.size(); ++p) {
        uint8_t* page = memory.data() + p * Board::kPageBytes;
        const uint8_t* from = image + p * Board::kPageBytes;
        if (trusted ? stamps[p] <= base : std::memcmp(page, from, Board::kPageBytes) == 0) continue;
        std::memcpy(page, from, Board::kPageBytes);
        copied(p);
        ++n;
    }
    return n;
}

}  // namespace

uint32_t snapshot_version(const uint8_t* data, size_t n) {
    if (!data || n < kHeaderBytes) return 0;
    const Header h = header_of(data);
    return h.magic == kMagic ? h.version : 0;
}

bool Board::load_state(const uint8_t* data, size_t n) {
    // 1: refused before anything changes.
    if (!data || n < kFixedBytes) return false;
    const Header h = header_of(data);
    if (h.magic != kMagic || h.version != kVersion) return false;

    // 2, 3.
    const bool same = h.identity == identity && h.reset_count == reset_count;
    const uint32_t base = h.stamp;
    sh4::Recompiler* rec = cpu.rec;
    bool trusted = false;
    if (rec && rec->page_stamps == system_ram_stamps.data()) {
        if (rec->generation != snapshot_rec_generation) snapshot_rec_base = -1;
        trusted = same && snapshot_rec_base != -1 && base >= static_cast<uint32_t>(snapshot_rec_base);
    } else if (!rec && cpu.ram_stamps == system_ram_stamps.data()) {
        trusted = same && snapshot_interp_base != -1 && base >= static_cast<uint32_t>(snapshot_interp_base);
    }

    // 4, 5: every copied page is stamped so later saves and the frame sink
    // see it changed.
    const uint32_t now = snapshot_stamp;
    uint64_t pages = load_pages(system_ram, system_ram_stamps, data + kSystemRamAt, trusted, base, [&](size_t p) {
        system_ram_stamps[p] = now;
        // Compiled code built from the old page must hear of the new one.
        if (rec && rec->page_flags && (rec->page_flags[p] & 1))
            rec->note_write(static_cast<uint32_t>(p * kPageBytes), kPageBytes);
    });
    pages += load_pages(wave_ram, wave_ram_stamps, data + kWaveRamAt, same, base,
                        [&](size_t p) { wave_ram_stamps[p] = now; });
    pages += load_pages(texture_ram, texture_ram_stamps, data + kTextureRamAt, same, base, [&](size_t p) {
        texture_ram_stamps[p] = now;
        vram_stamps[p] = vram_stamp;
    });
    pages += load_pages(area10_ram, area10_ram_stamps, data + kArea10RamAt, same, base,
                        [&](size_t p) { area10_ram_stamps[p] = now; });
    snapshot_pages_copied = pages;

    // 6, 7: the parts, each field stored as soon as it is read.
    snap::Reader r(data, n, kFixedBytes);
    if (!snap::load_cpu(r, cpu, scheduler) || !snap::load_onchip(r, onchip) || !snap::load_holly(r, holly) ||
        !snap::load_media(r, media) || !snap::load_maple(r, maple) || !snap::load_ta(r, ta) ||
        !snap::load_aica(r, aica) || !snap::load_serial_eeprom(r, serial_eeprom_a) ||
        !snap::load_serial_eeprom(r, serial_eeprom_b))
        return false;
    // Each entry takes 8 bytes, so the data bounds the count: a board may
    // hold any number of entries and still load its own snapshot.
    uint64_t entries = 0;
    if (!r.count(entries, r.remaining() / 8)) return false;
    unbacked.clear();
    for (uint64_t i = 0; i < entries; ++i) {
        uint32_t address = 0, value = 0;
        if (!r.value(address) || !r.value(value)) return false;
        unbacked.insert_or_assign(unbacked.end(), address, value);
    }
    if (!r.value(oc_ram) || !r.value(sram) || !r.value(dropped_yuv_bursts) || !r.value(system_latch) ||
        !r.value(geometry_word_a) || !r.value(geometry_word_b))
        return false;
    // 8.
    return r.remaining() == 0;
}

}  // namespace naomi2
