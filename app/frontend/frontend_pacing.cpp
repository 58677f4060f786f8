// The field budget by the clock (see frontend_pacing.h).
#include "app/frontend/frontend_pacing.h"

#include <algorithm>

namespace frontend {

int64_t PassClock::at(int64_t now_ns, int64_t present_ns) {
    if (present_ns <= 0) return now_ns;
    // Never ahead of the pass: a pass early for the line moves it back.
    const int64_t next = line_ + present_ns;
    const int64_t off = now_ns - next;
    if (!started_ || off < 0 || 2 * off >= present_ns) {
        line_ = now_ns;
        started_ = true;
    } else {
        line_ = next;
    }
    return line_;
}

uint64_t fields_by_clock(uint64_t base_fields, int64_t base_ns, int64_t at_ns, double field_hz, uint64_t count) {
    const double elapsed = double(std::max<int64_t>(at_ns - base_ns, 0)) / 1e9;
    return std::min(base_fields + uint64_t(elapsed * field_hz) + 1, count + 2);
}

}  // namespace frontend
