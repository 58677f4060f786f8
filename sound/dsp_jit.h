#pragma once
// Internal to the sound chip: native x86-64 code for the effect DSP's
// lowered step list, generated whenever the list is rebuilt. The code is
// host-only: nothing of it is saved, and a load rebuilds it with the list.
#include <atomic>
#include <cstddef>

namespace naomi2::dsp_jit {

// Whether rebuilds generate native code. Off from the start when the
// environment variable VF4_DSP_INTERP is set; tests switch it.
extern std::atomic<bool> enabled;

// Runs of an unchanged list before its code is generated: a program still
// being written or swept keeps the lowered run instead of paying for code
// at every change.
extern std::atomic<int> settle_samples;

// When set as the code is generated, the code calls it at the end of each
// run (tests check the host stack's alignment there).
extern void (*probe)();

// Native programs generated and not yet freed, over all chips.
long live_programs();

}  // namespace naomi2::dsp_jit
