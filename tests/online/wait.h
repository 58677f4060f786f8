#pragma once
// Bounded waits for the online tests: a broken worker fails a case instead
// of hanging it. The bound is a guard, not a measured time.
#include <chrono>
#include <thread>

#include "online/lobby/lobby_requests.h"

namespace qvtest {

template <typename Cond>
bool wait_until(Cond cond, int bound_ms = 15000) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline bool online_threads_gone() {
    return wait_until([] { return online_threads.load() == 0; });
}

}  // namespace qvtest
