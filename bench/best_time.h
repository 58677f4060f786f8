#pragma once
// The best wall time of several runs, in microseconds; and a warm-up.
#include <algorithm>
#include <chrono>

template <class F>
double best_us(int runs, F&& f) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto t = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t).count());
    }
    return best;
}

// Runs f for a quarter of a second, untimed, before a figure that uses
// several threads. Here the host gives a core that has been idle back at
// full speed only after a while: timed at once, four threads woken from
// idle ran up to a fifth slower over their first 30 pictures than later.
template <class F>
void keep_busy(F&& f) {
    const auto t = std::chrono::steady_clock::now();
    do f();
    while (std::chrono::steady_clock::now() - t < std::chrono::milliseconds(250));
}
