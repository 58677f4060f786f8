#pragma once
// The set's backup-memory files (eeprom.bin, sram.bin): read at the start
// only when they hold exactly the memory's size, and saved whole. A file
// that is refused may be the player's own (another tool's layout, a copy
// cut short), so it is kept: moved aside, never overwritten, before the
// first save over it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/safe_file.h"

namespace frontend {

struct BackupFile {
    std::string path;   // the file in the set's folder
    std::size_t size;   // the memory's size
    std::string aside;  // set while a refused file waits to be moved here
};

// Fills memory from the file and returns true when it holds size bytes.
// A missing file says nothing; a refused one logs "<name> is N bytes, not
// <size>; kept as <aside name>" (or the opener's reason) and is left where
// it is until the first save.
bool read_backup_file(BackupFile& f, uint8_t* memory);

// Makes the set's folder when it is not there, moves a refused file aside,
// then writes memory over the path. False, with the reason in the log,
// when a step failed.
bool save_backup_file(BackupFile& f, const uint8_t* memory, const SaveFileOps& ops = {});

// The first of <path>.bad, <path>.bad.1, <path>.bad.2 ... with nothing there.
std::string free_aside_name(const std::string& path);

}  // namespace frontend
