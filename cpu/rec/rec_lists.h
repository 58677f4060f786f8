#pragma once
// The recompiler's per-set entry and boot lists kept between runs (n2run
// --rec-lists FILE, and the program's data folder): read before a run and
// written whole after it.
//
// The file is text: the line "quorvane recompiler lists 1", then one line
// per address, "entry 0C001234" or "boot 0C001234", each list sorted, even,
// inside 0x0C000000-0x0DFFFFFF, without duplicates, no address in both.
#include <cstdint>
#include <string>

#include "base/safe_file.h"
#include "cpu/rec/rec.h"

namespace sh4rec {

// False with the reason when the text is not such a file.
bool parse_rec_lists(const std::string& text, sh4rec::Rec::Lists& out, std::string& error);
std::string format_rec_lists(const sh4rec::Rec::Lists& lists);

// The largest file read: some 560,000 addresses, far more than a game's
// code has entry points, so a file beyond it is not one of these.
inline constexpr uint64_t kRecListsMaxBytes = 8u << 20;

// A missing file gives empty lists; a damaged one, one larger than the cap
// or no regular file (a FIFO, a folder) is ignored with one log line.
// Either way the run goes on.
sh4rec::Rec::Lists read_rec_lists(const std::string& path);
// Written whole; false with the reason in the log.
bool write_rec_lists(const std::string& path, const sh4rec::Rec::Lists& lists, const SaveFileOps& ops = {});

}  // namespace sh4rec
