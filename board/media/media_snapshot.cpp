// The media board's and the serial EEPROMs' records in a board snapshot.
// The game image and the other load-side fields are not part of it: a
// snapshot restores a board built from the same game.
#include "board/media/media_board.h"
#include "board/media/serial_eeprom.h"
#include "board/snapshot/snapshot_io.h"

namespace naomi2::snap {

namespace {
// The protocol's states run from idle (0) to writing (6).
constexpr int32_t kLastState = 6;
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
}

bool load_media(Reader& r, MediaBoard& m) {
    return r.value(m.pio_offset) && r.value(m.dma_offset) && r.value(m.dma_count) &&
           r.flag(m.auto_increment) && r.value(m.dimm_command) && r.value(m.dimm_offset) &&
           r.value(m.dimm_param_low) && r.value(m.dimm_param_high);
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
