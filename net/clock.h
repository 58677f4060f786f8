#pragma once
// The links' steady clock, replaceable so that timed rules are tested
// without sleeping. Milliseconds as doubles (nanoseconds / 1e6).

namespace vfnet {

using ClockFn = double (*)();
double real_steady_ms();
extern ClockFn steady_ms;  // real_steady_ms unless a test replaced it

}  // namespace vfnet
