#pragma once
// Internal to the board snapshot: the board devices' record functions, in
// snapshot order beside the processor's and the sound chip's, which live
// with their areas. The byte writer and reader are base/snapshot_bytes.h.
#include <cstdint>

#include "base/snapshot_bytes.h"
#include "cpu/cpu_snapshot.h"
#include "sound/sound_snapshot.h"

namespace naomi2 {

class Holly;
class MediaBoard;
class Maple;
class Ta;
struct SerialEeprom;

namespace snap {

// The board devices' records. The snapshot holds the processor's, the
// on-chip peripherals', these four, the sound chip's, then the two serial
// EEPROMs'. Each loader stores every field right after reading it and
// returns false at the first failure.
void save_holly(Writer& w, const Holly& holly);
bool load_holly(Reader& r, Holly& holly);
void save_media(Writer& w, const MediaBoard& media);
bool load_media(Reader& r, MediaBoard& media);
void save_maple(Writer& w, const Maple& maple);
bool load_maple(Reader& r, Maple& maple);
void save_ta(Writer& w, const Ta& ta);
bool load_ta(Reader& r, Ta& ta);
void save_serial_eeprom(Writer& w, const SerialEeprom& e);
bool load_serial_eeprom(Reader& r, SerialEeprom& e);

// Limits a load holds counts to (writers never exceed them).
inline constexpr uint64_t kMaxHollyRegisters = 16384;

}  // namespace snap

// A board identity no other board of this process, and almost surely no
// board of another process, has had: a per-process random value mixed with
// the count of boards constructed so far.
uint32_t new_board_identity();

}  // namespace naomi2
