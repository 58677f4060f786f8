// The late watcher's snapshot download reader and its inflate on any bytes.
// A taken snapshot must keep within the limits and the accepted range, and
// pack again into a record that reads back the same. The accepted state
// length is kept to 1 MiB here so that each input stays quick; the limits
// themselves are the reader's.
#include <cstdint>
#include <cstdlib>

#include "net/watch/snapshot.h"
#include "net/watch/record.h"

using namespace vfnet::watch;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint64_t most = 0x100000;
  Snapshot s;
  if (!read_snapshot(data, size, 0, most, s))
    return 0;
  if (s.id == 0 || s.frame > max_frame || s.state.size() > most || s.extra.size() > max_snapshot_extra ||
      size < snapshot_fields_end)
    std::abort();
  vfnet::Bytes again;
  if (!pack_snapshot(s.id, s.frame, s.version, s.hash, s.state.data(), s.state.size(), s.extra, again))
    std::abort();
  Snapshot back;
  if (!read_snapshot(again.data(), again.size(), 0, most, back) || back.state != s.state || back.extra != s.extra ||
      back.hash != s.hash || back.frame != s.frame || back.version != s.version || back.id != s.id)
    std::abort();
  return 0;
}
