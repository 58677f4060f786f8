#pragma once
// Copies of large memory images (board snapshots, RAM copies) in which the
// runs of all-zero 4 KiB pages take no memory: they are handed back to the
// system, which reads them as zeros again.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace base {

// Copies n bytes from src to dst (both of a private anonymous mapping, as
// any heap block is); a run of source pages that are all zero is written as
// zeros, and the whole host pages inside it are released instead of being
// written. The bytes read back as an exact copy.
void copy_sparse(uint8_t* dst, const uint8_t* src, size_t n);
// The same for a whole vector: `to` gets from's size and bytes.
void copy_sparse(std::vector<uint8_t>& to, const std::vector<uint8_t>& from);
// Sets n bytes to zero, handing the whole host pages inside back.
void clear_sparse(uint8_t* dst, size_t n);

// The same copy of a vector that is itself sparse (copy_sparse's image):
// its pages with nothing behind them are not read, which would fault each
// one in, and the whole pages of `to` there are handed back. `to` gets at
// least from's capacity.
void copy_keeping_holes(std::vector<uint8_t>& to, const std::vector<uint8_t>& from);

// The host page size.
size_t host_page_size();
// For `count` host pages of a private anonymous mapping from the page
// `first` (aligned): out[i] = 1 where the page has no memory behind it
// (never written, or handed back), so that it reads as zeros without a
// read having to fault the zero page in; 0 elsewhere. False, with `out`
// unset, when the system does not tell (no /proc/self/pagemap).
bool unbacked_pages(const void* first, size_t count, uint8_t* out);

}  // namespace base
