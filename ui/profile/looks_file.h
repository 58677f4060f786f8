#pragma once
// looks.ini: the looks store between runs, a text file of "key = value"
// lines a user can read and edit.
#include <array>
#include <cstdint>
#include <string>

#include "base/safe_file.h"
#include "ui/profile/looks_store.h"

namespace looks {

// The older per-fighter looks of settings.ini (look_0 .. look_15): four
// items, four colours, hair, eyes.
using LegacyLooks = std::array<std::array<uint8_t, 10>, kFighters>;

// Writes the whole file through a temporary of a fresh name. True when
// `path` now holds it; a failure is logged ("couldn't save <path>: <why>")
// and the old file stays.
bool write_looks_file(const Store& store, const std::string& path, const SaveFileOps& ops = {});

// Fills a freshly reset store from `path`; with no readable file, takes the
// legacy looks into slot 0 of profile 0. Only a regular file is read: a
// FIFO, a device or a folder there is refused with a log line. True when the store must be written
// at the next save (legacy looks were taken and one was not all zero).
bool read_looks_file(Store& store, const std::string& path, const LegacyLooks& legacy);

}  // namespace looks
