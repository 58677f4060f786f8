#pragma once
// The board's field budget by the clock, read once a main pass.
#include <cstdint>

namespace frontend {

// The passes' times on a steady line one present apart. A pass starts
// after the present before it, whose cost varies by milliseconds; read
// there, the clock's field ticks that fall close to the passes land now
// before, now after them, and the budget steps 0, 2, 0, 2: two fields run
// back to back and their two pictures finish within one refresh. On the
// line the budget steps by one a pass, with the odd 0 where the field rate
// falls behind the present rate. The line runs through the earliest
// passes: it moves to a pass that comes early for it or half a present or
// more late (a stall, a menu, passes at another rate).
class PassClock {
public:
    int64_t at(int64_t now_ns, int64_t present_ns);

private:
    int64_t line_ = 0;
    bool started_ = false;
};

// The fields the board may have run at `at_ns` by the clock that counts
// `base_fields` at `base_ns`: the one due now, and never more than two past
// `count`, so that a board that fell behind catches up a field a pass.
uint64_t fields_by_clock(uint64_t base_fields, int64_t base_ns, int64_t at_ns, double field_hz, uint64_t count);

}  // namespace frontend
