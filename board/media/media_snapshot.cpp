// The media board's and the serial EEPROMs' records in a board snapshot.
// The game image and the other load-side fields are not part of it: a
// snapshot restores a board built from the same game. What the game wrote
// into DIMM memory through the data port is: those pages travel with it.
#include <algorithm>

#include "board/media/media_board.h"
#include "board/media/serial_eeprom.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2::snap {

namespace {
// The protocol's states run from idle (0) to writing (6).
constexpr int32_t kLastState = 6;
}  // namespace

namespace {

constexpr uint64_t kPage = MediaBoard::kDimmPageBytes;

uint64_t page_count(const MediaBoard& m) { return (m.rom.size() + kPage - 1) / kPage; }
// A page's bytes in the image: whole pages but perhaps the last.
uint64_t page_length(const MediaBoard& m, uint32_t page) {
    return std::min<uint64_t>(kPage, m.rom.size() - uint64_t(page) * kPage);
}

// The written DIMM pages: a count, then per page in ascending order its
// index (32-bit) and its bytes as they are now.
void save_written_pages(Writer& w, const MediaBoard& m) {
    const uint64_t pages = page_count(m);
    uint64_t n = 0;
    for (const auto& entry : m.written_pages) n += entry.first < pages;
    w.count(n);
    for (const auto& [page, original] : m.written_pages) {
        if (page >= pages) continue;
        w.value(page);
        w.bytes(m.rom.data() + uint64_t(page) * kPage, size_t(page_length(m, page)));
    }
}

// Reads and checks every page before any byte of the image changes; then
// the pages the snapshot does not hold get their old bytes back and those
// it holds get its bytes. A cartridge takes no page.
bool load_written_pages(Reader& r, MediaBoard& m) {
    const uint64_t pages = m.gdrom ? page_count(m) : 0;
    uint64_t n = 0;
    if (!r.count(n, std::min<uint64_t>(pages, r.remaining() / (4 + 1)))) return false;
    if (n == 0 && m.written_pages.empty()) return true;  // a cartridge, or nothing written
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> loaded;
    loaded.reserve(size_t(n));
    for (uint64_t i = 0; i < n; ++i) {
        uint32_t page = 0;
        if (!r.value(page)) return false;
        if (page >= pages || (!loaded.empty() && page <= loaded.back().first)) return r.fail();
        std::vector<uint8_t> bytes(size_t(page_length(m, page)));
        if (!r.bytes(bytes.data(), bytes.size())) return false;
        loaded.emplace_back(page, std::move(bytes));
    }
    for (auto it = m.written_pages.begin(); it != m.written_pages.end();) {
        const uint32_t page = it->first;
        const auto found = std::lower_bound(loaded.begin(), loaded.end(), page,
                                            [](const auto& entry, uint32_t p) { return entry.first < p; });
        const bool kept = found != loaded.end() && found->first == page;
        if (kept || uint64_t(page) >= page_count(m)) {
            ++it;
            continue;
        }
        std::copy(it->second.begin(), it->second.end(), m.rom.begin() + uint64_t(page) * kPage);
        it = m.written_pages.erase(it);
    }
    for (auto& [page, bytes] : loaded) {
        uint8_t* at = m.rom.data() + uint64_t(page) * kPage;
        // Not written on this board yet: what it holds now is the old content.
        if (!m.written_pages.count(page)) m.written_pages.emplace(page, std::vector<uint8_t>(at, at + bytes.size()));
        std::copy(bytes.begin(), bytes.end(), at);
    }
    return true;
}

}  // namespace

void save_media(Writer& w, const MediaBoard& m) {
    w.value(m.pio_offset);
    w.value(m.dma_offset);
    w.value(m.dma_count);
    w.flag(m.auto_increment);
    w.value(m.dimm_command);
    w.value(m.dimm_offset);
    w.value(m.dimm_param_low);
    w.value(m.dimm_param_high);
    save_written_pages(w, m);
}

bool load_media(Reader& r, MediaBoard& m) {
    return r.value(m.pio_offset) && r.value(m.dma_offset) && r.value(m.dma_count) &&
           r.flag(m.auto_increment) && r.value(m.dimm_command) && r.value(m.dimm_offset) &&
           r.value(m.dimm_param_low) && r.value(m.dimm_param_high) && load_written_pages(r, m);
}

void save_serial_eeprom(Writer& w, const SerialEeprom& e) {
    w.value(e.image);
    w.value(e.buffer);
    w.flag(e.clock);
    w.flag(e.data_in);
    w.flag(e.data_out);
    w.flag(e.reset_level);
    w.flag(e.deselected);
    w.flag(e.clock_changed);
    w.value(e.state);
    // One byte each: the counts never pass 112.
    w.u8(e.command);
    w.u8(static_cast<uint8_t>(e.byte_count));
    w.u8(static_cast<uint8_t>(e.bit_count));
    w.u8(e.shift);
}

bool load_serial_eeprom(Reader& r, SerialEeprom& e) {
    if (!r.value(e.image) || !r.value(e.buffer) || !r.flag(e.clock) || !r.flag(e.data_in) ||
        !r.flag(e.data_out) || !r.flag(e.reset_level) || !r.flag(e.deselected) || !r.flag(e.clock_changed) ||
        !r.ranged(e.state, int32_t{0}, kLastState))
        return false;
    // Any values are safe here: the protocol bounds each count where it
    // uses it.
    uint8_t b[4];
    if (!r.bytes(b, sizeof b)) return false;
    e.command = b[0];
    e.byte_count = b[1];
    e.bit_count = b[2];
    e.shift = b[3];
    return true;
}

}  // namespace naomi2::snap
