#pragma once
// Snapshot records (type 5): a game state and the game's extra bytes as one
// zlib stream after seven u32 fields. The players' worker writes them; a
// late watcher reads one from the lobby, which is untrusted, so every
// length is checked before use and memory stays within the fixed limits
// whatever a record claims.
#include <cstddef>
#include <cstdint>

#include "net/packet.h"
#include "net/watch/snapper.h"

namespace vfnet::watch {

struct Viewer;

struct Snapshot {
    uint64_t id = 0;
    uint32_t frame = 0;
    uint32_t version = 0;
    uint64_t hash = 0;
    Bytes state;
    Bytes extra;
};

// The whole record into out; false (out empty) when it doesn't fit the
// limits or the packing did not end.
bool pack_snapshot(uint64_t id, uint32_t frame, uint32_t version, uint64_t hash, const unsigned char* state,
                   size_t state_length, const Bytes& extra, Bytes& out);

// Reads and unpacks a downloaded record; the state's length must lie in
// min_state..max_state. False refuses it (out is then left partly filled).
bool read_snapshot(const unsigned char* data, size_t n, uint64_t min_state, uint64_t max_state, Snapshot& out);

// Checks a downloaded snapshot and loads it into the viewer's game; on a
// refusal the viewer's `why` says which check failed.
bool take_snapshot(Viewer& v, const Snapshot& snapshot);

}  // namespace vfnet::watch
