#pragma once
// Snapshot buffers outlive the session that filled them. A board snapshot
// is about 92 MB and a ring holds nine: allocating and faulting in fresh
// ones took about 650 ms inside poll at every match start. The next
// session takes the buffers back, so only the first match of a run pays.

#include <cstddef>
#include <vector>

namespace vfnet {

using SnapshotSlots = std::vector<std::vector<unsigned char>>;

// Fills every slot that has no storage with a kept buffer, largest first.
void lend_snapshot_buffers(SnapshotSlots& slots);
// Takes the slots' buffers into the pool (up to a cap) and leaves the slots
// empty.
void keep_snapshot_buffers(SnapshotSlots& slots);
// Buffers held now, and their capacity in bytes.
size_t kept_snapshot_buffers();
size_t kept_snapshot_bytes();
// Frees every kept buffer (leaving online play, tests).
void release_snapshot_buffers();

}  // namespace vfnet
