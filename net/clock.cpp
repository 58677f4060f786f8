/*
 * Gives std::chrono's steady clock as fractional milliseconds, reached through a replaceable
 * function pointer.
 */
#include "net/clock.h"

#include <chrono>

namespace vfnet {

double real_steady_ms() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return double(ns.count()) / 1e6;
}

ClockFn steady_ms = real_steady_ms;

}  // namespace vfnet
