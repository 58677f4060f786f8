#pragma once
// The front end's schedule of online fields: every field that is due by
// the clock gets a tick and a step, one field (17.384 ms) apart. A step
// that runs nothing ends the pass; when it held the field for time sync,
// this side's next field moves one field later, which is what lets the
// side that runs ahead fall back to its peer. A stall of over 100 ms
// starts the schedule afresh rather than running the missed fields at once.
#include <cstdint>

class Online;

namespace online_match {

class FieldPace {
public:
    static constexpr double field_ms = 17.384;

    // No field is due: the next call starts the schedule at its time.
    void reset() { next_due_ = -1; }

    // Runs the fields due at now_ms with the local input word; carried holds
    // the Start bit of a step that ran nothing, for the next call. Returns
    // the number of fields that ran.
    std::uint64_t run(Online& online, double now_ms, unsigned short word, std::uint16_t& carried);

    double next_due() const { return next_due_; }

private:
    double next_due_ = -1;
};

}  // namespace online_match
